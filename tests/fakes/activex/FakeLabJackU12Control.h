// The box behind the fake U12 control: what its sampling calls read and its
// combined transfer reads back, set by the test through the loaded plug-in.
#pragma once

#include "platform/SysTypes.h"

#include <array>

struct TFakeLabJackU12Box {
    std::array<float, 12> Volts{};   // by channel number: 0..7 single-ended, 8..11 the pairs
    Integer LinesD = 0;              // the D and IO line states read back
    Integer LinesIO = 0;
    double Count = 0;
};

extern "C" [[gnu::visibility("default")]] TFakeLabJackU12Box* FakeLabJackU12Box();
