// Game controllers through SDL's joystick subsystem, without an SDL window
// (its events are taken also while no window of ours is active). Joysticks
// are numbered from 1 in the order the program finds them (every call below
// looks): a joystick keeps its number while it is connected, and a number
// freed by a disconnect goes to the next joystick found, so an absent number
// may lie below a present one.
// Main thread only.
#pragma once

#include "platform/SysTypes.h"

#include <vector>

// A controller's state in the platform's joystick units: axes 0..65535
// (centre 32768), the first 32 buttons as bits (button 1 = bit 0), the hat
// in hundredths of a degree clockwise from up.
struct TJoystickPosition {
    Cardinal Xpos = 0;
    Cardinal Ypos = 0;
    Cardinal Zpos = 0;
    Cardinal Rpos = 0;   // the fourth axis
    Cardinal Upos = 0;
    Cardinal Vpos = 0;
    Cardinal Buttons = 0;
    Cardinal POV = 0;
};

constexpr Cardinal JoystickPovCentred = 65535;
// Numbers beyond this are not given.
constexpr Integer MaxJoysticks = 16;

// Starts the joystick subsystem on first use; false when it cannot run.
// Its release joins the vendor-library table (the main window's end).
bool InitJoysticks();
void CloseJoysticks();
// The numbers of the joysticks present, ascending.
std::vector<Integer> PresentJoysticks();
// The state of the joystick with that number; false (position untouched)
// when it is absent.
bool ReadJoystick(Integer number, TJoystickPosition& position);
