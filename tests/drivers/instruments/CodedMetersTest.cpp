// The coded-byte and BCD decoders (their golden frames are in
// golden/CodedBytes.cpp): their lines; the UT70D asking with 89h and the
// MS-1280 taking exactly one window's bytes, end to end on a pty.
#include "drivers/instruments/MM_CodedMeters.h"

#include "PolledMeterCheck.h"
#include "engine/Globals.h"
#include "golden/GoldenFrames.h"

#include <gtest/gtest.h>

namespace {

class CodedMetersTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { ResetGlobals(); }
};

TEST_F(CodedMetersTest, TheLinesAndChannels)
{
    const TDecoderPtr ut70d = CreateDecoder(28);
    EXPECT_EQ(BaudRateTable[ut70d->Comm().BaudRate()], 9600u);
    EXPECT_TRUE(ut70d->Comm().Multimeter());
    EXPECT_EQ(ut70d->ShortNames, (std::vector<AnsiString>{"K1", "OL"}));
    const TDecoderPtr ms1280 = CreateDecoder(23);
    EXPECT_EQ(BaudRateTable[ms1280->Comm().BaudRate()], 9600u);
    EXPECT_EQ(ms1280->Comm().Databits(), TDataBits::_8);
    EXPECT_EQ(ms1280->LongNames[2], "Overrange");
    EXPECT_EQ(ms1280->ShortNames[2], "OL");
}

TEST_F(CodedMetersTest, TheUT70DAsksWith89hAndAfterEveryFrame)
{
    TMeterRun run(28);
    EXPECT_EQ(run.meter.pty.Device.Read(1, 2000), "\x89");
    // The first chunk of a window ends at a zero byte: the meter's filler bytes are not zero.
    run.Send(Bytes({0xE2, 0x20, 0xE0, 0x8A, 0x20, 0x20, 0x30, 0x31, 0x32, 0x33, 0x34, 0x0D, 0x0A}));
    ASSERT_TRUE(run.WaitChannel(1, 1234));
    EXPECT_EQ(run.Decoder().DisplayText(), " 1.234 kOhm");
    EXPECT_EQ(run.meter.pty.Device.Read(1, 2000), "\x89");
    // A silent period asks again.
    run.Poll();
    ASSERT_TRUE(WaitFor([&] { return !run.Decoder().FrameSeen; }));
    ASSERT_TRUE(run.SilentTick());
    EXPECT_EQ(run.meter.pty.Device.Read(1, 2000), "\x89");
}

TEST_F(CodedMetersTest, TheMS1280TakesOneWindowAsItsFrame)
{
    TMeterRun run(23);
    EXPECT_EQ(run.meter.pty.Device.Read(1, 2000), "D");
    // Zero bytes belong to the frame.
    const std::string frame = Bytes({0x00, 0x01, 0x02, 0x12, 0x34, 0x00, 0x00, 0x00, 0x00});
    run.Send(frame.substr(0, 4));
    run.Send(frame.substr(4));
    ASSERT_TRUE(run.WaitChannel(1, 123.4));
    // The display follows the channel within the same frame's handling.
    EXPECT_TRUE(WaitFor([&] { return run.Decoder().DisplayText() == "123.4 V"; })) << run.Decoder().DisplayText();
    EXPECT_EQ(run.Error(), 0.0);
    ASSERT_TRUE(WaitFor([&] { return !run.Decoder().WindowOpen(); }));
    // Two answers in one window: no reading, the display shows "----".
    run.Send(frame + frame);
    ASSERT_TRUE(WaitFor([&] { return run.Decoder().DisplayText() == "----"; }));
    EXPECT_EQ(run.Error(), 5.0);
    EXPECT_DOUBLE_EQ(run.Channel(1), 123.4);
}

} // namespace
