#include "platform/Joystick.h"

#include "platform/VendorLibraries.h"

#include <SDL2/SDL.h>

#include <array>

namespace {

struct TSlot {
    SDL_Joystick* Stick = nullptr;
    SDL_JoystickID Id = -1;
};

struct TJoysticks {
    bool Started = false;
    std::array<TSlot, MaxJoysticks> Slots{};   // slot n-1 holds joystick number n
};

TJoysticks& Sticks()
{
    static TJoysticks sticks;
    return sticks;
}

// Takes SDL's state of the devices, frees the numbers of the joysticks that
// are gone and numbers the new ones.
void Refresh()
{
    TJoysticks& sticks = Sticks();
    SDL_JoystickUpdate();
    for (TSlot& slot : sticks.Slots)
        if (slot.Stick && !SDL_JoystickGetAttached(slot.Stick)) {
            SDL_JoystickClose(slot.Stick);
            slot = {};
        }
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        bool known = false;
        for (const TSlot& slot : sticks.Slots)
            known = known || (slot.Stick && slot.Id == id);
        if (known)
            continue;
        for (TSlot& slot : sticks.Slots)
            if (!slot.Stick) {
                if (SDL_Joystick* stick = SDL_JoystickOpen(index))
                    slot = {stick, id};
                break;
            }
    }
    // A new joystick's first state is read with the next update.
    SDL_JoystickUpdate();
}

Cardinal AxisRaw(SDL_Joystick* stick, int axis)
{
    // SDL gives -32768..32767; an axis the stick lacks stands in the centre.
    const int value = axis < SDL_JoystickNumAxes(stick) ? SDL_JoystickGetAxis(stick, axis) : 0;
    return Cardinal(value + 32768);
}

Cardinal HatPov(Uint8 hat)
{
    switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return JoystickPovCentred;
    }
}

} // namespace

bool InitJoysticks()
{
    TJoysticks& sticks = Sticks();
    if (sticks.Started)
        return true;
    // No SDL window exists: without this hint SDL would drop every state change.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // The program handles its own termination signals.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        return false;
    // States are read by update, not through SDL's event queue, which nobody empties.
    SDL_JoystickEventState(SDL_IGNORE);
    sticks.Started = true;
    AddVendorLibrary(&CloseJoysticks);
    return true;
}

void CloseJoysticks()
{
    TJoysticks& sticks = Sticks();
    if (!sticks.Started)
        return;
    for (TSlot& slot : sticks.Slots)
        if (slot.Stick) {
            SDL_JoystickClose(slot.Stick);
            slot = {};
        }
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    sticks.Started = false;
}

std::vector<Integer> PresentJoysticks()
{
    std::vector<Integer> numbers;
    if (!InitJoysticks())
        return numbers;
    Refresh();
    const auto& taken = Sticks().Slots;
    for (std::size_t i = 0; i < taken.size(); ++i)
        if (taken[i].Stick)
            numbers.push_back(Integer(i) + 1);
    return numbers;
}

bool ReadJoystick(Integer number, TJoystickPosition& position)
{
    if (number < 1 || number > MaxJoysticks || !InitJoysticks())
        return false;
    Refresh();
    SDL_Joystick* stick = Sticks().Slots[std::size_t(number) - 1].Stick;
    if (!stick)
        return false;
    position.Xpos = AxisRaw(stick, 0);
    position.Ypos = AxisRaw(stick, 1);
    position.Zpos = AxisRaw(stick, 2);
    position.Rpos = AxisRaw(stick, 3);
    position.Upos = AxisRaw(stick, 4);
    position.Vpos = AxisRaw(stick, 5);
    Cardinal buttons = 0;
    const int count = SDL_JoystickNumButtons(stick);
    for (int b = 0; b < count && b < 32; ++b)
        if (SDL_JoystickGetButton(stick, b))
            buttons |= Cardinal{1} << b;
    position.Buttons = buttons;
    position.POV = SDL_JoystickNumHats(stick) > 0 ? HatPov(SDL_JoystickGetHat(stick, 0)) : JoystickPovCentred;
    return true;
}
