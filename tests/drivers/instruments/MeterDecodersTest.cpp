// Every golden frame of every decoder family (shared with the benchmark) on
// its decoder. The decoders of the digit-and-range, segment and status-bit,
// 14-character record and text-line meters: each type code's class, line
// and channels; the sequences a single frame does not show (the UT61E's
// block stream, the VC 870 waiting for steady frames, the GDM's poll); the
// requests on a pty.
#include "drivers/instruments/IO_DMM.h"
#include "drivers/instruments/IO_HID_DMM.h"
#include "drivers/instruments/MM_DigitRange.h"

#include "MeterTestSupport.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "golden/GoldenFrames.h"
#include "platform/Clock.h"
#include "platform/SerialLine.h"
#include "fakes/FakeSerialLine.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace {

// ---- Golden frames

class GoldenFrameTest : public ::testing::TestWithParam<TGoldenFrame> {
protected:
    // Display texts with "." and no thousands separators.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { ResetGlobals(); }
};

// The test's name: the frame's name, "_" for each run of other characters.
std::string GoldenTestName(const ::testing::TestParamInfo<TGoldenFrame>& info)
{
    std::string name;
    for (const char c : info.param.Name) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name;
}

TEST_P(GoldenFrameTest, DecodesToItsValuesAndDisplay)
{
    const TGoldenFrame& golden = GetParam();
    const TGoldenDecoder decoder(golden);
    const TMultimeter& meter = decoder.Meter();
    ASSERT_EQ(static_cast<std::size_t>(meter.KanalAnz()), golden.Values.size());
    for (std::size_t k = 0; k < golden.Values.size(); ++k) {
        const double expected = golden.Values[k];
        EXPECT_NEAR(static_cast<double>(meter.GetValue(static_cast<Integer>(k + 1))), expected,
                    std::abs(expected) * 1E-12 + 1E-21)
            << "channel " << k + 1;
    }
    if (golden.Display) {
        EXPECT_EQ(meter.DisplayText(), *golden.Display);
    }
}

INSTANTIATE_TEST_SUITE_P(Meters, GoldenFrameTest, ::testing::ValuesIn(AllGoldenFrames()), GoldenTestName);

// The PCE-910's factors to pascal, each to its last digit (the golden frames
// compare to twelve digits only): a reading of 1 in each unit.
TEST(Manometer910Test, EveryUnitConvertsWithItsWholeFactor)
{
    const struct {
        const char* Code;
        double Pascal;
    } units[] = {{"23", 6894.757293178},  {"25", 249.08891},      {"26", 101325},         {"77", 98066.5},
                 {"78", 133.3223684211}, {"79", 9806.65},        {"80", 3386.388157896448}, {"86", 100}};
    for (const auto& unit : units) {
        SCOPED_TRACE(unit.Code);
        const std::string frame = std::string("\x02" "41") + unit.Code + "0300001000\r";
        const TGoldenDecoder decoder({.Name = "manometer", .Type = 34, .Frames = {frame}});
        EXPECT_EQ(decoder.Meter().GetValue(1), Extended(unit.Pascal));
        EXPECT_EQ(decoder.Meter().GetValue(2), 1.0L);
    }
    ResetGlobals();
}

class MeterDecodersTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        ResetGlobals();
        LanguageIndex = 0;
    }
};

// ---- Classes, lines and channels

struct TTypeCase {
    Byte Type;
    Cardinal Baud;
    TDataBits DataBits;
    TParity Parity;
    TStopBits StopBits;
    Integer Channels;
    bool Overrange;
    Cardinal FrameWindow;
};

TEST_F(MeterDecodersTest, EachTypeCodeGetsItsLineAndChannels)
{
    using D = TDataBits;
    using P = TParity;
    using S = TStopBits;
    const TTypeCase cases[] = {
        {0, 1200, D::_7, P::None, S::_2, 2, true, 200},    {1, 9600, D::_7, P::None, S::_2, 5, true, 200},
        {2, 1200, D::_7, P::None, S::_2, 2, true, 200},    {3, 9600, D::_8, P::None, S::_1, 2, false, 200},
        {4, 2400, D::_7, P::None, S::_2, 2, true, 200},    {5, 600, D::_7, P::None, S::_2, 2, true, 400},
        {6, 1200, D::_8, P::None, S::_1, 2, true, 200},    {7, 4800, D::_7, P::None, S::_2, 1, false, 200},
        {8, 1200, D::_8, P::None, S::_1, 2, true, 200},    {11, 600, D::_7, P::None, S::_2, 2, true, 400},
        {13, 2400, D::_8, P::None, S::_1, 1, false, 200},  {14, 2400, D::_8, P::None, S::_1, 1, false, 200},
        {19, 9600, D::_8, P::None, S::_1, 2, false, 200},  {21, 2400, D::_8, P::None, S::_1, 1, false, 200},
        {27, 19200, D::_7, P::Odd, S::_1, 2, true, 200},   {30, 9600, D::_8, P::None, S::_1, 3, true, 200},
        {31, 2400, D::_8, P::Odd, S::_1, 2, true, 200},    {32, 19200, D::_7, P::None, S::_1, 2, true, 200},
        {33, 19200, D::_7, P::Odd, S::_1, 2, true, 200},
    };
    for (const Byte language : {0, 1, 2}) {
        LanguageIndex = language;
        for (const TTypeCase& c : cases) {
            const TDecoderPtr decoder = CreateDecoder(c.Type);
            SCOPED_TRACE(int(c.Type));
            EXPECT_EQ(BaudRateTable[decoder->Comm().BaudRate()], c.Baud);
            EXPECT_EQ(decoder->Comm().Databits(), c.DataBits);
            EXPECT_EQ(decoder->Comm().Parity(), c.Parity);
            EXPECT_EQ(decoder->Comm().Stopbits(), c.StopBits);
            // A row whose frames the framer finds opens no window.
            if (!decoder->Row().Frames)
                EXPECT_EQ(decoder->FrameWindowTimer.Interval(), c.FrameWindow);
            else
                EXPECT_EQ(decoder->Row().Framing, TSerialFraming::Receive);
            EXPECT_FALSE(decoder->Comm().IsOpen());
            ASSERT_EQ(decoder->KanalAnz(), c.Channels);
            const char* first[] = {"Kanal 1", "Channel 1", "Canal 1"};
            EXPECT_EQ(decoder->LongNames[0], first[language]);
            EXPECT_EQ(decoder->LongNames.back() == "Overrange" && decoder->ShortNames.back() == "OL", c.Overrange);
        }
    }
    // The GDM's line: big buffers, RTS on for the GDM 703/704/705 only;
    // no receive event, the watchdog polls every 10 ms.
    const TDecoderPtr gdm = CreateDecoder(3);
    EXPECT_TRUE(gdm->Comm().BisteGDM());
    EXPECT_EQ(gdm->Comm().ReadBufferSize(), 2048);
    EXPECT_EQ(gdm->WatchdogTimer.Interval(), 10u);
    EXPECT_FALSE(gdm->Comm().OnRxChar);
    EXPECT_FALSE(CreateDecoder(19)->Comm().BisteGDM());
    // The second display keeps its default name.
    LanguageIndex = 0;
    EXPECT_EQ(CreateDecoder(30)->LongNames[1], "Kanal 2");
}

TEST_F(MeterDecodersTest, EachUsbTypeGetsItsTwinsChannels)
{
    LanguageIndex = 1;
    const std::pair<Byte, Integer> cases[] = {{1, 1}, {2, 1}, {4, 2}, {5, 2}, {6, 2}, {7, 3}, {8, 2}, {9, 2}};
    for (const auto& [type, channels] : cases) {
        const auto decoder = CreateHidMeter(type);
        decoder->PollTimer.SetEnabled(false);
        ASSERT_EQ(decoder->KanalAnz(), channels) << int(type);
        // The USB decoders name their channels in German.
        EXPECT_EQ(decoder->LongNames[0], "Kanal 1");
        EXPECT_EQ(decoder->ShortNames.back(), channels > 1 ? "OL" : "K1");
    }
}

// Every name of every model list has a decoder row on its device's
// transport, and every row makes its decoder (a twin from its format row).
TEST_F(MeterDecodersTest, EveryModelHasADecoderRowOnItsTransport)
{
    const auto hasRow = [](const auto& rows, Byte code) {
        return std::any_of(rows.begin(), rows.end(), [&](const auto& row) { return row.TypeCode == code; });
    };
    for (const TDeviceRow* row : DMMRows()) {
        const TDMMInterface device(*row);
        for (const AnsiString& model : device.ModelList)
            EXPECT_TRUE(hasRow(MeterDecoders.Serial, device.ModelToType(model))) << row->Class.Name << " " << model;
    }
    for (const TDeviceRow* row : HidDMMRows()) {
        const THID_DMM device(*row);
        for (const AnsiString& model : device.ModelList)
            EXPECT_TRUE(hasRow(MeterDecoders.Usb, device.ModelToType(model))) << row->Class.Name << " " << model;
    }
    for (const auto& row : MeterDecoders.Serial)
        EXPECT_GE(CreateDecoder(row.TypeCode)->KanalAnz(), 1) << int(row.TypeCode);
    for (const auto& row : MeterDecoders.Usb)
        EXPECT_GE(CreateHidMeter(row.TypeCode)->KanalAnz(), 1) << int(row.TypeCode);
}

// ---- Sequences

// What a UT61E shows after each window's bytes: nothing yet, or a reading.
struct TUT61EShown {
    double Value = 0.0;
    double Overrange = 0.0;
    const char* Display = "";
};

// The frames: range, digits 1..5, function, flags at 7 (bit 0 overload,
// bit 2 minus, bit 3 percent) and 10 (bit 0 frequency), CR LF.
const std::string UT61EA = "112345;00000\r\n";
const std::string UT61EB = "105432;40000\r\n";
const TUT61EShown ShowsA = {12.345, 0.0, " 12.345 V"};
const TUT61EShown ShowsB = {-5.432, 0.0, "-05.432 V"};

struct TUT61EDelivery {
    std::string Bytes;
    TUT61EShown Shown;
    std::size_t Left;   // bytes kept for the next window
};

struct TUT61ECase {
    const char* Name;
    std::vector<TUT61EDelivery> Deliveries;
};

TEST_F(MeterDecodersTest, TheUT61EReadsTheLastWholeBlockOfEachWindowAndNoBlockOutOfStep)
{
    const TUT61EShown none;
    const TUT61ECase cases[] = {
        {"decode rows",
         {{UT61EA, ShowsA, 0},
          {"100000;10000\r\n", {0.0, 5.0, " O.L V"}, 0},
          {"301234;00010\r\n", {1234.0, 0.0, " 01.234 kHz"}, 0},
          {"100500;80000\r\n", {50.0, 0.0, " 0050.0 %"}, 0}}},
        {"two blocks in a window: the last reads", {{UT61EA + UT61EB, ShowsB, 0}}},
        {"30 bytes: the second block reads, 2 bytes wait for their rest",
         {{UT61EA + UT61EB + "11", ShowsB, 2}, {UT61EA.substr(2), ShowsA, 0}, {UT61EB, ShowsB, 0}}},
        {"one byte short: no block yet", {{UT61EA.substr(0, 13), none, 13}, {UT61EA.substr(13), ShowsA, 0}}},
        // Out of step: a block that does not end in CR LF is not read (its
        // digits would be other bytes), the blocks start again after the
        // next CR LF.
        {"reception starts inside a block", {{UT61EA.substr(9), none, 5}, {UT61EA, ShowsA, 0}, {UT61EB, ShowsB, 0}}},
        {"a byte lost", {{UT61EA.substr(0, 3) + UT61EA.substr(4), none, 13}, {UT61EA, ShowsA, 0}, {UT61EB, ShowsB, 0}}},
        {"a byte added", {{UT61EA.substr(0, 4) + "7" + UT61EA.substr(4), none, 0}, {UT61EA, ShowsA, 0}}},
        // Its CR LF is the next block's, which is whole: that block reads.
        {"a block cut short", {{UT61EA.substr(0, 7), none, 7}, {UT61EA, ShowsA, 0}, {UT61EB, ShowsB, 0}}},
    };
    for (const TUT61ECase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TDecoderPtr made = CreateDecoder(33);
        TSerialMultimeter& meter = *made;
        meter.StopTimers();
        int window = 0;
        for (const TUT61EDelivery& d : c.Deliveries) {
            SCOPED_TRACE("window " + std::to_string(++window));
            meter.FrameText += TDeviceBytes(d.Bytes);
            meter.Decode();
            EXPECT_DOUBLE_EQ(double(meter.GetValue(1)), d.Shown.Value);
            EXPECT_EQ(double(meter.GetValue(2)), d.Shown.Overrange);
            EXPECT_EQ(meter.DisplayText(), d.Shown.Display);
            EXPECT_EQ(meter.FrameText.Size(), d.Left);
        }
    }
}

std::string VC870Frame(char function, char range, bool second, const std::string& digits = "12345")
{
    std::string frame = std::string(1, function) + "0" + range + digits + "67890" + "00" + "0" + "0000" +
                        (second ? "1" : "0") + "00\r\n";
    return frame;
}

TEST_F(MeterDecodersTest, TheVC870ReadsOnlyOnceFunctionRangeAndSecondDisplayHoldStill)
{
    const TDecoderPtr made = CreateDecoder(30);
    TSerialMultimeter& meter = *made;
    meter.StopTimers();
    const auto decode = [&](const std::string& frame) {
        meter.FrameText = TDeviceBytes(frame);
        meter.Decode();
        return meter.DisplayText();
    };
    // The first frame stores the function, the second the range.
    EXPECT_EQ(decode(VC870Frame('0', '0', false)), "");
    EXPECT_EQ(decode(VC870Frame('0', '0', false)), "");
    EXPECT_EQ(decode(VC870Frame('0', '0', false)), " 1.2345 V");
    // With the second display on, one more frame waits.
    EXPECT_EQ(decode(VC870Frame('0', '0', true, "22222")), " 1.2345 V");
    EXPECT_EQ(decode(VC870Frame('0', '0', true, "22222")), " 2.2222 V");
    EXPECT_DOUBLE_EQ(double(meter.GetValue(2)), 6.789);
    // A new function is ignored, and so is the next frame when its range differs too.
    EXPECT_EQ(decode(VC870Frame('4', '1', true, "33333")), " 2.2222 V");
    EXPECT_EQ(decode(VC870Frame('4', '1', true, "33333")), " 2.2222 V");
    EXPECT_EQ(decode(VC870Frame('4', '1', true, "33333")), " 3.3333 V");
}

TEST_F(MeterDecodersTest, DecodersReadNothingPastAShortFrame)
{
    // Every class on every prefix of a long frame of every byte: nothing is
    // read past the frame (the sanitizer build checks), values stay finite.
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    for (const Byte type : {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 13, 14, 19, 21, 27, 30, 31, 32, 33}) {
        const TDecoderPtr decoder = CreateDecoder(type);
        decoder->StopTimers();
        for (std::size_t length = 0; length < 64; ++length) {
            for (const std::size_t offset : {0u, 2u, 13u, 48u, 200u}) {
                decoder->FrameText = TDeviceBytes(bytes.substr(offset, length));
                decoder->Decode();
                for (Integer k = 1; k <= decoder->KanalAnz(); ++k)
                    ASSERT_TRUE(std::isfinite(double(decoder->GetValue(k)))) << int(type);
            }
        }
    }
}

TEST_F(MeterDecodersTest, TheUT61EHoldsDTROnAndRTSOffWhileItsPortIsOpen)
{
    // The meter's optical link draws its power from the modem lines, which a
    // pty lacks: a fake line.
    TFakeSerialLines lines;
    const auto line = lines.Add(SerialDevicePath(6));
    const TDecoderPtr made = CreateDecoder(33);
    TSerialMultimeter& meter = *made;
    meter.StopTimers();
    meter.Request();
    EXPECT_TRUE(line->Escapes().empty());
    meter.SetPort(6);
    ASSERT_TRUE(line->IsOpen());
    EXPECT_TRUE(line->Dtr());
    EXPECT_FALSE(line->Rts());
    const std::vector<Integer> escapes = line->Escapes();
    ASSERT_GE(escapes.size(), 2u);
    EXPECT_EQ(escapes[escapes.size() - 2], SETDTR);
    EXPECT_EQ(escapes.back(), CLRRTS);
    meter.SetPort(NoPort);
}

// ---- Requests on a pty

class MeterRequestTest : public MeterDecodersTest {
protected:
    TPtyMeter meter_;
};

TEST_F(MeterRequestTest, AMetexAsksTwiceWhenItsPortOpens)
{
    const TDecoderPtr decoder = CreateDecoder(0);
    decoder->SetPort(MeterCom);
    EXPECT_EQ(meter_.pty.Device.Read(2, 2000), "DD");
    EXPECT_EQ(meter_.pty.Device.Read(1, 100), "");
    decoder->StopTimers();
    decoder->SetPort(NoPort);
}

TEST_F(MeterRequestTest, TheME32SendsItsRequestAPauseAfterTheLastCall)
{
    const TDecoderPtr decoder = CreateDecoder(5);
    TMMTimer& pause = decoder->RequestDelayTimer;
    EXPECT_EQ(pause.Interval(), 400u);
    // The pause's own thread never ends it here: the test ends it by calling
    // its handler, so no count of calls depends on how fast the machine is.
    pause.SetInterval(TMMTimer::MaxInterval);
    const auto endPause = [&] { pause.OnTimer(pause); };
    decoder->SetPort(MeterCom);
    // Three calls (the two of the port's opening, this one): each restarts
    // the pause, nothing goes out before it ends, one "D" when it does.
    decoder->Request();
    EXPECT_TRUE(pause.IsRunning());
    EXPECT_EQ(meter_.pty.Device.Read(1, 100), "");
    endPause();
    EXPECT_EQ(meter_.pty.Device.Read(1, 2000), "D");
    EXPECT_EQ(meter_.pty.Device.Read(1, 100), "");
    // The pause is over: its timer rests, and a tick without a call sends nothing.
    EXPECT_FALSE(pause.IsRunning());
    endPause();
    EXPECT_EQ(meter_.pty.Device.Read(1, 100), "");
    decoder->Request();
    EXPECT_TRUE(pause.IsRunning());
    endPause();
    EXPECT_EQ(meter_.pty.Device.Read(1, 2000), "D");
    decoder->StopTimers();
    decoder->SetPort(NoPort);
}

TEST_F(MeterRequestTest, TheVC350AsksWithItsTwoBytesAndWatchesEvery300ms)
{
    for (const auto& [type, request] : {std::pair<Byte, std::string>{8, "\xE0\x0D"}, {6, "\xE0\xFF"}}) {
        const TDecoderPtr decoder = CreateDecoder(type);
        // The quick pace begins with the first request.
        EXPECT_EQ(decoder->WatchdogTimer.Interval(), 2000u);
        decoder->SetPort(MeterCom);
        EXPECT_EQ(meter_.pty.Device.Read(2, 2000), request);
        EXPECT_EQ(decoder->WatchdogTimer.Interval(), 300u);
        decoder->StopTimers();
        decoder->SetPort(NoPort);
    }
}

TEST_F(MeterRequestTest, TheVC6x5GathersItsLineUpToLF)
{
    const TDecoderPtr decoder = CreateDecoder(13);
    decoder->SetPort(MeterCom);
    EXPECT_EQ(meter_.pty.Device.Read(1, 100), "");
    meter_.pty.Device.Write("  -0.5");
    ASSERT_TRUE(WaitFor([&] { return decoder->FrameText.Size() == 6; }));
    EXPECT_FALSE(decoder->HasData());
    meter_.pty.Device.Write("  mV\r\n");
    ASSERT_TRUE(WaitFor([&] { return decoder->FrameText.Empty(); }));
    EXPECT_DOUBLE_EQ(double(decoder->GetValue(1)), -0.0005);
    EXPECT_TRUE(decoder->HasData());
    EXPECT_TRUE(decoder->FrameSeen);
    // A meter that never ends its line costs bounded memory: past 2048
    // bytes the line is dropped.
    const std::string chunk(90, 'x');
    for (std::size_t i = 1; i <= 30; ++i) {
        meter_.pty.Device.Write(chunk);
        const std::size_t expected = i <= 22 ? i * 90 : (i - 23) * 90;
        ASSERT_TRUE(WaitFor([&] { return decoder->FrameText.Size() == expected; })) << i;
    }
    decoder->StopTimers();
    decoder->SetPort(NoPort);
}

TEST_F(MeterRequestTest, TheVC6x5KeepsTheStartOfTheNextLineThatCameWithALineEnd)
{
    const TDecoderPtr decoder = CreateDecoder(13);
    decoder->SetPort(MeterCom);
    // A line's end and the next line's start in one read: the start waits
    // for the rest of its line, which is not read from its tail alone.
    meter_.pty.Device.Write("  -0.5  mV\r\nDC  12.");
    ASSERT_TRUE(WaitFor([&] { return decoder->GetValue(1) != 0.0L && decoder->Comm().InQueue() == 0; }));
    EXPECT_DOUBLE_EQ(double(decoder->GetValue(1)), -0.0005);
    meter_.pty.Device.Write("34 mV\r\n");
    ASSERT_TRUE(WaitFor([&] { return decoder->DisplayText() != "  -0.5  mV"; }));
    EXPECT_EQ(decoder->DisplayText(), "DC  12.34 mV");
    EXPECT_DOUBLE_EQ(double(decoder->GetValue(1)), 0.01234);
    decoder->StopTimers();
    decoder->SetPort(NoPort);
}

TEST_F(MeterRequestTest, TheGDMPollDecodesTheNewestWholeFrameAndKeepsItsValuesThroughSilence)
{
    TFakeClock clock(1'000'000'000);
    TScopedClock installed(clock);
    const TDecoderPtr decoder = CreateDecoder(19);
    decoder->SetPort(MeterCom);
    const auto frame = [](const std::string& number) {
        return "\x02" "DC" + number + "   V" + "  " + "  0.00" + "  Hz";
    };
    const auto tick = [&] {
        clock.AdvanceMs(10);
        Linger(20);
    };
    // Two frames in one poll: the later one; the last STX waits for the next.
    meter_.pty.Device.Write(frame(" 1.000") + frame(" 2.000") + "\x02");
    ASSERT_TRUE(WaitFor([&] {
        tick();
        return decoder->HasData();
    }));
    EXPECT_DOUBLE_EQ(double(decoder->GetValue(1)), 2.0);
    EXPECT_EQ(decoder->FrameText.View(), "\x02");
    EXPECT_EQ(decoder->DisplayText(), "2.000 V");
    // Bytes without the frame's closing STX: nothing decoded, kept.
    meter_.pty.Device.Write(frame(" 3.000").substr(1));
    ASSERT_TRUE(WaitFor([&] {
        tick();
        return decoder->FrameText.Size() > 1;
    }));
    EXPECT_DOUBLE_EQ(double(decoder->GetValue(1)), 2.0);
    meter_.pty.Device.Write("\x02");
    ASSERT_TRUE(WaitFor([&] {
        tick();
        return decoder->GetValue(1) == 3.0L;
    }));
    // Silent for a second: no data, the values stay.
    for (int i = 0; i < 101; ++i) {
        clock.AdvanceMs(10);
        Linger(6);
    }
    ASSERT_TRUE(WaitFor([&] {
        tick();
        return !decoder->HasData();
    }));
    EXPECT_EQ(decoder->GetValue(1), 3.0L);
    decoder->StopTimers();
    decoder->SetPort(NoPort);
}

} // namespace
