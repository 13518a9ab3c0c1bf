// The devices of the platform that settings offer: joysticks (by number) and
// MIDI ports (by index). The lists are built when a MIDI settings sheet or
// the hardware list opens; until then they hold only "Kein".
#pragma once

#include "platform/SysTypes.h"

#include <vector>

// An entry of a choice list and the number stored for it.
struct TDeviceChoice {
    AnsiString Name;
    Integer Number = 0;
};
// The names of the MIDI input and output devices in device-id order.
extern std::vector<AnsiString> MidiInputNames;
extern std::vector<AnsiString> MidiOutputNames;

// "Kein" (number 0), then "Joystick #" and n for every joystick present,
// with its number n: a list position is not a joystick number, since an
// absent joystick may lie below a present one.
std::vector<TDeviceChoice> JoystickList();
// Rebuilds MidiInputNames and MidiOutputNames from the platform's devices
// (each name at most 32 characters).
void BuildMidiDeviceLists();
// "Kein", then the device names.
std::vector<AnsiString> MidiInputList();
std::vector<AnsiString> MidiOutputList();
