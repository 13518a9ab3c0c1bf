// The range-and-function decoders (their golden frames are in
// golden/RangeFunction.cpp): their lines; the three polling meters end to
// end on a pty (frames realigned on their CR LF, the Benning's and PeakTech's 7-bit bytes,
// the silent-poll limits), and the UT70B through the frame window.
#include "drivers/instruments/MM_RangeMeters.h"

#include "PolledMeterCheck.h"
#include "engine/Globals.h"

#include <gtest/gtest.h>

namespace {

class RangeMetersTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { ResetGlobals(); }
};

struct TRangeLineCase {
    Byte Type;
    Cardinal Baud;
    TDataBits Bits;
    TParity Parity;
    Integer Channels;
    bool Polled;
};

TEST_F(RangeMetersTest, EachTypeHasItsLineAndChannels)
{
    const TRangeLineCase cases[] = {
        {25, 2400, TDataBits::_7, TParity::Odd, 1, true},   {26, 19200, TDataBits::_8, TParity::None, 1, true},
        {36, 19200, TDataBits::_7, TParity::None, 2, true}, {29, 2400, TDataBits::_7, TParity::Odd, 2, false},
    };
    for (const TRangeLineCase& c : cases) {
        SCOPED_TRACE(c.Type);
        const TDecoderPtr decoder = CreateDecoder(c.Type);
        EXPECT_EQ(BaudRateTable[decoder->Comm().BaudRate()], c.Baud);
        EXPECT_EQ(decoder->Comm().Databits(), c.Bits);
        EXPECT_EQ(decoder->Comm().Parity(), c.Parity);
        EXPECT_EQ(decoder->KanalAnz(), c.Channels);
        EXPECT_EQ(decoder->WatchdogTimer.Interval(), c.Polled ? 300u : 2000u);
        EXPECT_EQ(static_cast<bool>(decoder->Comm().OnRxChar), !c.Polled);
        if (c.Channels == 2) {
            EXPECT_EQ(decoder->LongNames[1], "Overrange");
            EXPECT_EQ(decoder->ShortNames[1], "OL");
        }
    }
}

struct TPolledCase {
    Byte Type;
    std::string Bytes;   // polled twice: the PeakTech shows a range's second frame
    double Channel1;
    AnsiString Display;
    Integer SilentLimit;
};

TEST_F(RangeMetersTest, ThePollingMetersReadTheirPortAndCountTheirSilence)
{
    const TPolledCase cases[] = {
        {25, "41234; xx\r\n", 1234, " 1234 V", 15},
        // Bytes with their top bit set read as 7-bit characters.
        {26, "\xB2" "15003 xx\r\n", 15000, "15.000 KOhm", 20},
        {36, "4012341000\xB0" "0\r\n", 0.1234, "0.1234 V", 20},
    };
    for (const TPolledCase& c : cases) {
        SCOPED_TRACE(c.Type);
        TMeterRun run(c.Type);
        EXPECT_EQ(run.Error(), 5.0);
        for (int poll = 0; poll < 2; ++poll) {
            ASSERT_TRUE(run.SendAndWait(c.Bytes));
            run.Poll();
            ASSERT_TRUE(WaitFor([&] { return run.Decoder().Comm().InQueue() == 0 && run.Decoder().FrameSeen == false; }));
        }
        ASSERT_TRUE(run.WaitChannel(1, c.Channel1));
        EXPECT_EQ(run.Decoder().DisplayText(), c.Display);
        EXPECT_EQ(run.Error(), 0.0);
        for (Integer k = 1; k < c.SilentLimit; ++k)
            ASSERT_TRUE(run.SilentTick()) << k;
        EXPECT_EQ(run.Error(), 0.0);
        ASSERT_TRUE(run.SilentTick());
        EXPECT_EQ(run.Error(), 5.0);
        EXPECT_EQ(run.Channel(1), 0.0);
    }
}

// A reception that starts inside a frame refuses that frame: the error pin
// says so until the next whole frame, which reads.
// A reception that starts inside a frame: the frames start again after the
// CR LF.
TEST_F(RangeMetersTest, ThePolledFramesRealignAfterAStartInsideAFrame)
{
    const struct {
        Byte Type;
        std::string Frame;
        double Value;
    } cases[] = {{25, "41111; xx\r\n", 1111}, {26, "215003 xx\r\n", 15000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Type);
        TMeterRun run(c.Type);
        ASSERT_TRUE(run.SendAndWait(c.Frame.substr(3)));
        run.Poll();
        // The poll has taken the half frame before the meter sends the next:
        // a poll taking part of that one too leaves less than a frame queued.
        ASSERT_TRUE(WaitFor([&] { return run.Decoder().Comm().InQueue() == 0; }));
        ASSERT_TRUE(run.SendAndWait(c.Frame));
        run.Poll();
        ASSERT_TRUE(run.WaitChannel(1, c.Value));
        EXPECT_EQ(run.Error(), 0.0);
    }
}

TEST_F(RangeMetersTest, TheUT70BTakesItsFramesThroughTheWindow)
{
    TMeterRun run(29);
    run.Send("101233");
    run.Send("000000");
    ASSERT_TRUE(run.WaitChannel(1, 123));
    EXPECT_EQ(run.Decoder().DisplayText(), " 0.123 kOhm");
    EXPECT_EQ(run.Channel(2), 0.0);
    // Nothing is asked of it.
    EXPECT_EQ(run.meter.pty.Device.Read(1, 300), "");
}

} // namespace
