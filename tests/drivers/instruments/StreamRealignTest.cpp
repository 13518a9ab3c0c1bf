// Every meter decoder, serial and USB, against a stream out of step: a
// reception that starts inside a frame, a byte lost, a byte added, a frame
// end garbled or lost, two frames read at once. After the disturbed bytes come whole frames as the port brings
// them (or the lines a USB cable cut out), and the decoder must read them as
// a fresh one does; the meters that find their frames by markers in a stream
// say on the error pin that bytes were refused.
// Each meter's whole frame is one of its golden frames (a sequence of one
// frame repeated: a meter that waits for steady frames gets them again).
#include "drivers/instruments/IO_DMM.h"
#include "drivers/instruments/MM_DecoderRows.h"

#include "engine/Globals.h"
#include "MeterLineTable.h"
#include "golden/GoldenFrames.h"
#include "golden/SegmentFrames.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// One disturbance of a whole frame.
struct TDisturbance {
    const char* Name;
    std::string (*Disturb)(const std::string& frame);
};

const TDisturbance Disturbances[] = {
    {"ShiftedStart", [](const std::string& f) { return f.substr(f.size() / 2 + 1); }},
    {"LostByte", [](const std::string& f) { return f.substr(0, f.size() / 2) + f.substr(f.size() / 2 + 1); }},
    {"ExtraByte", [](const std::string& f) { return f.substr(0, f.size() / 2 + 1) + f.substr(f.size() / 2); }},
    {"GarbledEnd", [](const std::string& f) { return f.substr(0, f.size() - 1) + "\xFF"; }},
    {"LostEndByte", [](const std::string& f) { return f.substr(0, f.size() - 1); }},
    // A slow step or poll: what came meanwhile is read at once.
    {"TwoFramesInOneRead", [](const std::string& f) { return f + f; }},
};

struct TStreamCase {
    std::string Name;
    TGoldenFrame Golden;
    TDisturbance Disturbance;
    // The golden frames fed after the disturbance this many times.
    int Settle = 1;
};

void PrintTo(const TStreamCase& c, std::ostream* out)
{
    *out << c.Name;
}

// Per bus and type code its first golden frame that shows a reading, with
// each disturbance.
std::vector<TStreamCase> StreamCases()
{
    std::vector<TStreamCase> cases;
    for (const TGoldenFrame& golden : FirstReadingFrames()) {
        // The PCE-T390's display line is built over a burst of four records:
        // a line cut by the disturbance ends in the next burst.
        const bool usb = golden.Bus == TMeterBus::Usb;
        const int settle = !usb && golden.Type == 35 ? 2 : 1;
        const std::string name = (usb ? "UsbType" : "Type") + std::to_string(golden.Type) + "_";
        for (const TDisturbance& d : Disturbances)
            cases.push_back({name + d.Name, golden, d, !usb && NextFrameLost(golden.Type, d.Name) ? settle + 1 : settle});
    }
    return cases;
}

class StreamRealign : public ::testing::TestWithParam<TStreamCase> {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { ResetGlobals(); }
};

TEST_P(StreamRealign, WholeFramesAfterTheDisturbanceReadRight)
{
    const TStreamCase& c = GetParam();
    const TGoldenFrame& golden = c.Golden;
    const TGoldenDecoder fresh(golden);
    TGoldenFrame disturbedStart = golden;
    disturbedStart.Frames = {c.Disturbance.Disturb(golden.Frames.front())};
    TGoldenDecoder disturbed(disturbedStart);
    for (int k = 0; k < c.Settle; ++k)
        for (const std::string& frame : golden.Frames)
            disturbed.Feed(frame);
    for (Integer k = 1; k <= fresh.Meter().KanalAnz(); ++k)
        EXPECT_EQ(disturbed.Meter().GetValue(k), fresh.Meter().GetValue(k)) << "channel " << k;
    EXPECT_EQ(disturbed.Meter().DisplayText(), fresh.Meter().DisplayText());
    EXPECT_FALSE(disturbed.Meter().FramesRefused());
}

INSTANTIATE_TEST_SUITE_P(Meters, StreamRealign, ::testing::ValuesIn(StreamCases()), TRowName());

// The meters that find their frames in a stream by markers or by their
// fields say that bytes were refused (the error pin reads it) until the next
// whole frame: two frames that lost their first byte make none (the
// PCE-T390's first two characters are never read: its records lose a byte
// of their unit code instead).
TEST(StreamRefusal, BytesThatMakeNoFrameAreReportedUntilAWholeFrame)
{
    const auto twiceWithout = [](const std::string& frame, std::size_t at) {
        const std::string broken = frame.substr(0, at) + frame.substr(at + 1);
        return broken + broken;
    };
    const struct {
        Byte Type;
        std::string Frame;
        std::size_t Lost;
    } cases[] = {
        {20, SegmentFrame::DT4000ZC, 0},
        {25, "41234; xx\r\n", 0},
        {26, "215003 xx\r\n", 0},
        {33, "012345100000\r\n", 0},
        {35, "\x02" "41010100000235\r", 3},
        {35, "AB1010100000235Z", 3},
        {36, "401234100000\r\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Type));
        TGoldenDecoder decoder({.Name = "refused", .Type = c.Type, .Frames = {}});
        decoder.Feed(twiceWithout(c.Frame, c.Lost));
        EXPECT_TRUE(decoder.Meter().FramesRefused());
        EXPECT_EQ(decoder.Meter().GetValue(1), 0.0L);
        decoder.Feed(c.Frame);
        EXPECT_FALSE(decoder.Meter().FramesRefused());
    }
    ResetGlobals();
}

} // namespace
