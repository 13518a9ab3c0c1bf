// The LCD-segment decoders (their golden frames are in
// golden/LcdSegment.cpp): the VA18B's variant and poll period following the
// frame length and its silence count; the three meters end to end on a
// pty behind the instrument device.
#include "drivers/instruments/MM_SegmentMeters.h"

#include "PolledMeterCheck.h"
#include "engine/Globals.h"
#include "golden/SegmentFrames.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class SegmentMetersTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { ResetGlobals(); }
};

// What a position-tagged meter shows after its bytes were read.
struct TTaggedShown {
    double Value = 0.0;
    const char* Display = "";
};

struct TDTRead {
    std::string Bytes;
    TTaggedShown Shown;
    std::size_t Left;   // bytes kept for the next read
};

TEST_F(SegmentMetersTest, TheLinesAndTimersOfTheThreeMeters)
{
    const TDecoderPtr hc608 = CreateDecoder(15);
    EXPECT_EQ(BaudRateTable[hc608->Comm().BaudRate()], 9600u);
    EXPECT_EQ(hc608->Comm().Databits(), TDataBits::_7);
    EXPECT_FALSE(hc608->WatchdogTimer.Enabled());
    const TDecoderPtr dt = CreateDecoder(20);
    EXPECT_EQ(BaudRateTable[dt->Comm().BaudRate()], 2400u);
    EXPECT_EQ(dt->WatchdogTimer.Interval(), 3000u);
    const TDecoderPtr va = CreateDecoder(24);
    EXPECT_EQ(BaudRateTable[va->Comm().BaudRate()], 2400u);
    EXPECT_EQ(va->WatchdogTimer.Interval(), 300u);
    EXPECT_FALSE(va->Comm().OnRxChar);
}

TEST_F(SegmentMetersTest, TheVA18BSwitchesVariantAndPeriodWithTheFrameLength)
{
    const TDecoderPtr meter = CreateDecoder(24);
    meter->StopTimers();
    auto& decoder = dynamic_cast<TVA18B&>(meter->Decoder());
    const auto poll = [&](const AnsiString& bytes) {
        meter->FrameText += bytes;
        meter->Decode();
    };
    poll(SegmentFrame::VA18B15 + SegmentFrame::VA18B15);
    EXPECT_EQ(decoder.FrameLength, 15);
    EXPECT_EQ(decoder.Variant, 2);
    EXPECT_EQ(meter->WatchdogTimer.Interval(), 100u);
    poll(SegmentFrame::DT4000ZC + SegmentFrame::DT4000ZC.substr(0, 1));
    // The 15-byte frame ends at the 14-byte one's first byte, that one at the next.
    EXPECT_EQ(decoder.FrameLength, 14);
    EXPECT_EQ(decoder.Variant, 1);
    EXPECT_EQ(meter->WatchdogTimer.Interval(), 300u);
    EXPECT_DOUBLE_EQ(static_cast<double>(meter->GetValue(1)), 0.001234);
    // A byte of position 0 ends a frame and is not kept.
    poll("\x05");
    EXPECT_EQ(decoder.LastPosition, 0);
    EXPECT_EQ(decoder.PositionBuffer[0], 0);
    EXPECT_TRUE(meter->FrameText.empty());
}

// Two frames of 14 tagged bytes (position in the high nibble) and what each shows.
const std::string TaggedA = "\x14\x20\x35\x4D\x5B\x61\x7F\x82\x97\xA0\xB0\xC0\xD4\xE0";
const std::string TaggedB = "\x14\x28\x35\x45\x5B\x69\x7F\x82\x97\xA0\xB0\xC0\xD4\xE0";
const TTaggedShown TaggedShowsA = {1.234, "1.234 V"};
const TTaggedShown TaggedShowsB = {-12.34, "-12.340 V"};

TEST_F(SegmentMetersTest, TheVA18BReadsAFrameOnlyWhenEveryPositionOfItCame)
{
    const std::string& a = TaggedA;
    const std::string& b = TaggedB;
    const TTaggedShown none;
    // Each poll's bytes; a frame ends at the next one's first byte.
    const struct {
        const char* Name;
        std::vector<std::pair<std::string, TTaggedShown>> Polls;
    } cases[] = {
        {"frames in turn", {{a, none}, {a, TaggedShowsA}, {b, TaggedShowsA}, {a, TaggedShowsB}}},
        {"a reception that starts inside a frame", {{a.substr(5), none}, {b, none}, {a, TaggedShowsB}}},
        {"a byte lost: the older frame's byte is not read", {{b, none}, {b, TaggedShowsB}, {a.substr(0, 1) + a.substr(2), TaggedShowsB}, {a, TaggedShowsB}, {a, TaggedShowsA}}},
        {"a byte of a lower place added", {{a, none}, {a, TaggedShowsA}, {a.substr(0, 5) + "\x33" + a.substr(5), TaggedShowsA}, {b, TaggedShowsA}, {a, TaggedShowsB}}},
        {"a frame cut short", {{a, none}, {a, TaggedShowsA}, {a.substr(0, 7), TaggedShowsA}, {b, TaggedShowsA}, {a, TaggedShowsB}}},
        {"a zero byte", {{a, none}, {a, TaggedShowsA}, {a.substr(0, 3) + std::string(1, '\0') + a.substr(4), TaggedShowsA}, {b, TaggedShowsA}, {a, TaggedShowsB}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TDecoderPtr meter = CreateDecoder(24);
        meter->StopTimers();
        int poll = 0;
        for (const auto& [bytes, shown] : c.Polls) {
            SCOPED_TRACE("poll " + std::to_string(++poll));
            meter->FrameText += bytes;
            meter->Decode();
            EXPECT_DOUBLE_EQ(static_cast<double>(meter->GetValue(1)), shown.Value);
            EXPECT_EQ(meter->DisplayText(), shown.Display);
        }
    }
}

TEST_F(SegmentMetersTest, TheVA18BPolledOnAPtyClearsAfterTenSilentPolls)
{
    TMeterRun run(24);
    ASSERT_TRUE(run.SendAndWait(SegmentFrame::DT4000ZC + SegmentFrame::DT4000ZC));
    run.Poll();
    ASSERT_TRUE(run.WaitChannel(1, 0.001234));
    EXPECT_EQ(run.Error(), 0.0);
    EXPECT_EQ(run.Decoder().DisplayText(), "1.234 mV");
    for (Integer k = 1; k < 10; ++k)
        ASSERT_TRUE(run.SilentTick()) << k;
    EXPECT_EQ(run.Error(), 0.0);
    EXPECT_DOUBLE_EQ(run.Channel(1), 0.001234);
    ASSERT_TRUE(run.SilentTick());
    EXPECT_EQ(run.Error(), 5.0);
    EXPECT_EQ(run.Channel(1), 0.0);
}

TEST_F(SegmentMetersTest, TheDT4000ZCReadsFourteenBytesFromOneTagged1AndNoneOutOfPlace)
{
    const std::string& a = TaggedA;
    const std::string& b = TaggedB;
    const TTaggedShown none;
    const struct {
        const char* Name;
        std::vector<TDTRead> Reads;
    } cases[] = {
        {"two frames in turn", {{a, TaggedShowsA, 0}, {b, TaggedShowsB, 0}}},
        {"the milli prefix", {{a.substr(0, 10) + "\xB8" + a.substr(11), {0.001234, "1.234 mV"}, 0}}},
        {"bytes after the frame in the same read go", {{a + "\x10\x20", TaggedShowsA, 0}, {b, TaggedShowsB, 0}}},
        {"two frames in one read: the first reads", {{a + b, TaggedShowsA, 0}}},
        {"bytes before one tagged 1 are dropped", {{"\x05\x12" + a.substr(1), TaggedShowsA, 0}}},
        {"13 bytes wait for the 14th", {{a.substr(0, 13), none, 13}, {a.substr(13), TaggedShowsA, 0}}},
        {"a reception that starts inside a frame", {{a.substr(5), none, 1}, {b, TaggedShowsB, 0}}},
        // Out of place: bytes of other places or of the next frame would be
        // read as digits and units.
        {"a byte lost", {{a, TaggedShowsA, 0}, {a.substr(0, 2) + a.substr(3), TaggedShowsA, 13}, {b, TaggedShowsA, 0}, {b, TaggedShowsB, 0}}},
        {"a byte added", {{a, TaggedShowsA, 0}, {a.substr(0, 4) + "\x55" + a.substr(4), TaggedShowsA, 0}, {b, TaggedShowsB, 0}}},
        {"a frame cut short", {{a, TaggedShowsA, 0}, {a.substr(0, 7), TaggedShowsA, 7}, {b, TaggedShowsA, 0}, {b, TaggedShowsB, 0}}},
        {"a zero byte in place of a digit's", {{a, TaggedShowsA, 0}, {a.substr(0, 4) + std::string(1, '\0') + a.substr(5), TaggedShowsA, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TDecoderPtr meter = CreateDecoder(20);
        meter->StopTimers();
        int read = 0;
        for (const TDTRead& r : c.Reads) {
            SCOPED_TRACE("read " + std::to_string(++read));
            meter->FrameText += r.Bytes;
            meter->Decode();
            EXPECT_DOUBLE_EQ(static_cast<double>(meter->GetValue(1)), r.Shown.Value);
            EXPECT_EQ(meter->DisplayText(), r.Shown.Display);
            EXPECT_EQ(meter->FrameText.size(), r.Left);
        }
    }
}

TEST_F(SegmentMetersTest, TheDT4000ZCSyncsOnAPtyAndTheWatchdogReportsItsSilence)
{
    TMeterRun run(20);
    run.Send("\x05\xA3" + SegmentFrame::DT4000ZC.substr(0, 6));
    run.Send(SegmentFrame::DT4000ZC.substr(6));
    ASSERT_TRUE(run.WaitChannel(1, 0.001234));
    EXPECT_EQ(run.Decoder().DisplayText(), "1.234 mV");
    EXPECT_EQ(run.Error(), 0.0);
    run.Poll();
    ASSERT_TRUE(WaitFor([&] { return !run.Decoder().FrameSeen; }));
    ASSERT_TRUE(run.SilentTick());
    EXPECT_EQ(run.Error(), 5.0);
    EXPECT_DOUBLE_EQ(run.Channel(1), 0.001234);
    ASSERT_TRUE(run.SilentTick());
    EXPECT_EQ(run.Channel(1), 0.0);
}

TEST_F(SegmentMetersTest, TheVC608ReadsItsTextsOnAPty)
{
    TMeterRun run(15);
    // The device starts the watchdog the decoder stopped.
    EXPECT_TRUE(run.Decoder().WatchdogTimer.Enabled());
    std::size_t sent = 0;
    const auto send = [&](const std::string& bytes) {
        run.Send(bytes);
        sent += bytes.size();
        return WaitFor([&] { return run.Decoder().Comm().BytesRead() >= sent; });
    };
    ASSERT_TRUE(send(SegmentFrame::HC608Point68.substr(0, 10)));
    // The first text records the range, the second of the same read shows.
    ASSERT_TRUE(send(SegmentFrame::HC608Point68.substr(10) + SegmentFrame::HC608Point68));
    ASSERT_TRUE(run.WaitChannel(1, 0.01689));
    EXPECT_EQ(run.Decoder().DisplayText(), "016.89 mV");
    ASSERT_TRUE(send(SegmentFrame::HC608Bad));
    ASSERT_TRUE(WaitFor([&] { return run.Decoder().DisplayText() == " O.L mV"; }));
    EXPECT_EQ(run.Error(), 5.0);
}

} // namespace
