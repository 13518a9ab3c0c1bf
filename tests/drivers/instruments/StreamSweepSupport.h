// What the meters' stream sweeps share: the disturbances a meter's stream
// meets before whole frames follow, and the cases, one a meter type of a bus
// and a disturbance, each with the type's first golden frame that shows a
// reading. A frame is a serial line's bytes (std::string) or a HID meter's
// units (one a byte, or one a whole report).
#pragma once

#include "golden/GoldenFrames.h"

#include <gtest/gtest.h>

#include <cmath>

#include <ostream>
#include <string>
#include <vector>

template <class Frame>
struct TStreamDisturbance {
    const char* Name;
    // What comes before the whole frames, each one poll's (or one delivery's);
    // none for silence.
    std::vector<Frame> (*Disturb)(const Frame& frame);
    // Every whole frame after it comes over two polls too.
    bool SplitFrames = false;
};

inline char& LastByte(std::string& bytes)
{
    return bytes.back();
}

inline char& LastByte(std::vector<std::string>& units)
{
    return units.back().back();
}

// The disturbances of every stream: exactly as sent, a reception that starts
// inside a frame, a unit lost, a unit added, a garbled end byte, silence.
template <class Frame>
std::vector<TStreamDisturbance<Frame>> StreamDisturbances()
{
    using TPolls = std::vector<Frame>;
    return {
        {"AsSent", [](const Frame& f) { return TPolls{f}; }},
        {"ShiftedStart", [](const Frame& f) { return TPolls{Frame(f.begin() + long(f.size() / 2 + 1), f.end())}; }},
        {"LostByte",
         [](const Frame& f) {
             Frame lost = f;
             lost.erase(lost.begin() + long(f.size() / 2));
             return TPolls{lost};
         }},
        {"ExtraByte",
         [](const Frame& f) {
             Frame extra = f;
             extra.insert(extra.begin() + long(f.size() / 2), f[f.size() / 2]);
             return TPolls{extra};
         }},
        {"GarbledEndByte",
         [](const Frame& f) {
             Frame garbled = f;
             LastByte(garbled) = '\x7F';
             return TPolls{garbled};
         }},
        {"Silence", nullptr},
    };
}

template <class Frame>
struct TStreamSweepCase {
    std::string Name;
    TGoldenFrame Golden;
    TStreamDisturbance<Frame> Disturbance;
};

template <class Frame>
void PrintTo(const TStreamSweepCase<Frame>& c, std::ostream* out)
{
    *out << c.Name;
}

// Per type code of the bus its first golden frame that shows a reading, with
// each disturbance; named "<prefix><type>_<disturbance>".
template <class Frame>
std::vector<TStreamSweepCase<Frame>> StreamSweepCases(TMeterBus bus, const std::string& prefix,
                                                      const std::vector<TStreamDisturbance<Frame>>& disturbances)
{
    std::vector<TStreamSweepCase<Frame>> cases;
    for (const TGoldenFrame& golden : FirstReadingFrames()) {
        if (golden.Bus != bus)
            continue;
        for (const TStreamDisturbance<Frame>& d : disturbances)
            cases.push_back({prefix + std::to_string(golden.Type) + "_" + d.Name, golden, d});
    }
    return cases;
}

// The golden frame's readings on their channels and its display, and no
// frame refused, as a run shows them after the whole frames.
template <class Device, class Meter>
void ExpectGoldenReading(Device& device, const Meter& meter, const TGoldenFrame& golden)
{
    for (std::size_t k = 0; k < golden.Values.size(); ++k) {
        if (golden.Values[k] == Unchanged)
            continue;
        const double value = static_cast<double>(device.getOutputValue(static_cast<Integer>(k)));
        EXPECT_NEAR(value, golden.Values[k], std::abs(golden.Values[k]) * 1e-12) << "channel " << k + 1;
    }
    if (golden.Display && *golden.Display != UnchangedText) {
        EXPECT_EQ(meter.DisplayText(), *golden.Display);
    }
    EXPECT_FALSE(meter.FramesRefused());
}
