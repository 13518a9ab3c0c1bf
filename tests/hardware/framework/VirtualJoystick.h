// A joystick attached through SDL's virtual joystick for the life of the
// object, so the joystick devices run the real SDL path. Its state reaches
// readers with SDL's next update, as a real stick's does.
#pragma once

#include "platform/Joystick.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

class TVirtualJoystick {
public:
    explicit TVirtualJoystick(int axes = 6, int buttons = 32, int hats = 1)
    {
        EXPECT_TRUE(InitJoysticks());
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.naxes = Uint16(axes);
        desc.nbuttons = Uint16(buttons);
        desc.nhats = Uint16(hats);
        desc.name = "Zentrika test stick";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        id_ = SDL_JoystickGetDeviceInstanceID(index);
        stick_ = SDL_JoystickOpen(index);
        EXPECT_NE(stick_, nullptr) << SDL_GetError();
    }
    ~TVirtualJoystick()
    {
        SDL_JoystickClose(stick_);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id_) {
                SDL_JoystickDetachVirtual(i);
                break;
            }
    }
    TVirtualJoystick(const TVirtualJoystick&) = delete;
    TVirtualJoystick& operator=(const TVirtualJoystick&) = delete;

    void Axis(int axis, Sint16 value) { EXPECT_EQ(SDL_JoystickSetVirtualAxis(stick_, axis, value), 0); }
    void Button(int button, bool down) { EXPECT_EQ(SDL_JoystickSetVirtualButton(stick_, button, down), 0); }
    void Hat(Uint8 value) { EXPECT_EQ(SDL_JoystickSetVirtualHat(stick_, 0, value), 0); }

private:
    SDL_JoystickID id_ = -1;
    SDL_Joystick* stick_ = nullptr;
};
