// The decoder base: the number rule, a text meter's number fields, the unit
// prefixes and the text helpers by tables of cases; the channel names; the
// frame window on a real pty (a frame in two bursts is one decode, long
// bursts, a zero byte, garbage, bytes arriving as the window closes); the
// watchdog on a fake clock.
#include "drivers/instruments/MM_Multimeter.h"
#include "drivers/instruments/MM_MeterText.h"

#include "MeterTestSupport.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

namespace {

class MultimeterTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        ResetGlobals();
        LanguageIndex = 0;
    }
};

struct TNumberCase {
    AnsiString Text;
    double Value;
};

TEST_F(MultimeterTest, TheNumberRuleReadsUpToTheFirstCharacterThatDoesNotContinueTheNumber)
{
    const TNumberCase cases[] = {
        {" 1.234", 1.234},  {"-0023 ", -23},     {" O.L", 0},       {"-", 0},        {"", 0},
        {"12.5E3", 12500},  {"1.5e-3V", 0.0015}, {"1.2E", 1.2},     {"+3.5", 3.5},   {" 1:23", 1},
        {"1.2.3", 1.2},     {"E5", 0},           {"-.5", -0.5},     {"7.", 7},       {"1E999", 0},
        {"  -12 mV", -12},  {".", 0},            {"0x10", 0},       {"inf", 0},      {"12\xB0" "C", 12},
    };
    for (const TNumberCase& c : cases)
        EXPECT_DOUBLE_EQ(static_cast<double>(TMultimeter::NumberValue(c.Text)), c.Value) << c.Text;
}

TEST_F(MultimeterTest, ANumberFieldOfATextMeterIsANumberAsItsDisplayShowsItOrNone)
{
    using namespace std::string_literals;
    const std::pair<AnsiString, std::optional<double>> cases[] = {
        {" -1.234", -1.234}, {"+12.5 ", 12.5},      {"  0023", 23},        {"7.", 7},          {".5", 0.5},
        {"   O.L ", 0},      {"----", 0},           {"", 0},               {"44e302", 4.4E303},     {"1E-01", 0.1},
        {" -1.5e+3 ", -1500}, {"2E0", 2},           {"1E", {}},            {"E5", {}},         {"1E-", {}},
        {"1E2.5", {}},       {".E2", {}},           {"0E999", 0},          {"1E-999", {}},
        {"1.2.3", {}},       {"- 1", {}},           {"12 3", {}},          {"1O", {}},         {"1"s + '\0', {}},
        {"\0O.L"s, {}},
    };
    for (const auto& [field, value] : cases) {
        const auto shown = DisplayedNumber(field);
        ASSERT_EQ(shown.has_value(), value.has_value()) << field;
        if (value) {
            EXPECT_DOUBLE_EQ(static_cast<double>(*shown), *value) << field;
        }
    }
}

TEST_F(MultimeterTest, TheUnitFactorIsThatOfThePrefix)
{
    const std::pair<AnsiString, double> cases[] = {
        {"psi", 1},    {"pF", 1E-12},   {"\xB0" "C", 1}, {"", 1},      {"nF", 1E-9}, {"uA", 1E-6},
        {"\xB5" "A", 1E-6}, {"mV", 1E-3}, {"kOhm", 1E3},  {"KHz", 1E3}, {"MOhm", 1E6}, {"GHz", 1E9},
        {"Ohm", 1},    {"%", 1},        {"pa", 1E-12},
    };
    for (const auto& [unit, factor] : cases)
        EXPECT_DOUBLE_EQ(static_cast<double>(TMultimeter::UnitFactor(unit)), factor) << unit;
}

TEST_F(MultimeterTest, TheTextHelpersTakeTheNumberAndTheBlanksOff)
{
    EXPECT_EQ(TMultimeter::ExtractNumber("Value -12.5E3C"), "-12.5E3");
    EXPECT_EQ(TMultimeter::ExtractNumber("T1: 5"), "1");
    EXPECT_EQ(TMultimeter::ExtractNumber("abc"), "");
    EXPECT_EQ(TMultimeter::ExtractNumber("x9"), "9");
    EXPECT_EQ(TMultimeter::TrimSpaces("  12 V \t "), "12 V \t");
    EXPECT_EQ(TMultimeter::TrimSpaces("    "), "");
    EXPECT_EQ(TMultimeter::TrimSpaces(AnsiString(300, 'x')).size(), 255u);
}

TEST_F(MultimeterTest, ChannelsAreNamedInTheLanguageAndReadZeroOutsideTheirRange)
{
    const char* longNames[] = {"Kanal 2", "Channel 2", "Canal 2"};
    const char* shortNames[] = {"K2", "CH2", "CH2"};
    for (Byte language : {0, 1, 2}) {
        LanguageIndex = language;
        TMultimeter meter;
        meter.SetKanalAnz(3);
        EXPECT_EQ(meter.LongNames[1], longNames[language]);
        EXPECT_EQ(meter.ShortNames[1], shortNames[language]);
        TMultimeter german(true);
        german.SetKanalAnz(1);
        EXPECT_EQ(german.LongNames[0], "Kanal 1");
    }
    TMultimeter meter;
    meter.SetKanalAnz(2);
    meter.SetValue(2, 4.5L);
    meter.SetValue(3, 9.0L);
    meter.SetValue(0, 9.0L);
    EXPECT_EQ(meter.GetValue(2), 4.5L);
    EXPECT_EQ(meter.GetValue(3), 0.0L);
    EXPECT_EQ(meter.GetValue(0), 0.0L);
    EXPECT_EQ(meter.GetValue(-1), 0.0L);
    meter.SetDisplayText(TDeviceBytes::FromText(" O.L mV"));
    EXPECT_TRUE(meter.Overload());
    meter.ClearValues();
    EXPECT_EQ(meter.GetValue(2), 0.0L);
}

// ---- The frame window on a pty

class FrameWindowTest : public MultimeterTest {
protected:
    void SetUp() override
    {
        decoder_.SetPort(MeterCom);
        ASSERT_TRUE(decoder_.Comm().IsOpen());
        // The first request.
        EXPECT_EQ(meter_.pty.Device.Read(1, 2000), "D");
    }
    void TearDown() override
    {
        JoinPeer();
        decoder_.StopTimers();
        decoder_.SetPort(NoPort);
        MultimeterTest::TearDown();
    }
    void Send(const std::string& bytes) { meter_.pty.Device.Write(bytes); }
    static void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    // The meter's timing on a thread of its own, while this one takes the
    // receive events.
    void Peer(std::function<void()> script)
    {
        JoinPeer();
        peer_ = std::thread(std::move(script));
    }
    void JoinPeer()
    {
        if (peer_.joinable())
            peer_.join();
    }

    TPtyMeter meter_;
    std::thread peer_;
    TRecordingDecoder decoder_;
};

TEST_F(FrameWindowTest, AFrameInTwoBurstsIsDecodedOnceAsAWhole)
{
    Peer([this] {
        Send("0123456");
        Pause(50);
        Send("789ABCD");
    });
    ASSERT_TRUE(WaitFor([&] { return !decoder_.Frames().empty(); }));
    // The window's end asks for the next reading.
    EXPECT_EQ(meter_.pty.Device.Read(1, 2000), "D");
    Linger(300);
    ASSERT_EQ(decoder_.Frames().size(), 1u);
    EXPECT_EQ(decoder_.Frames()[0], "0123456789ABCD");
    EXPECT_EQ(decoder_.GetValue(1), 14.0L);
    EXPECT_TRUE(decoder_.HasData());
    EXPECT_TRUE(decoder_.FrameSeen);
    // The next burst opens the next window.
    Send("xyz");
    ASSERT_TRUE(WaitFor([&] { return decoder_.Frames().size() >= 2; }));
    EXPECT_EQ(decoder_.Frames(), (std::vector<AnsiString>{"0123456789ABCD", "xyz"}));
}

TEST_F(FrameWindowTest, ALongBurstIsReadInTwoChunksOfOneWindow)
{
    std::string burst;
    for (int i = 0; i < 150; ++i)
        burst += static_cast<char>('A' + i % 26);
    Send(burst);
    ASSERT_TRUE(WaitFor([&] { return !decoder_.Frames().empty(); }));
    Linger(300);
    ASSERT_EQ(decoder_.Frames().size(), 1u);
    EXPECT_EQ(decoder_.Frames()[0], burst);
}

TEST_F(FrameWindowTest, AZeroByteCutsTheFirstChunkButNotTheRest)
{
    // The rest comes once the first chunk is read and the window open.
    Peer([this] {
        Send(std::string("AB\0CD", 5));
        for (int ms = 0; ms < 5000 && !decoder_.WindowOpen(); ++ms)
            Pause(1);
        Send(std::string("X\0Y", 3));
    });
    ASSERT_TRUE(WaitFor([&] { return !decoder_.Frames().empty(); }));
    EXPECT_EQ(decoder_.Frames()[0], std::string("ABX\0Y", 5));
}

TEST_F(FrameWindowTest, GarbageInEveryShapeKeepsTheWindowTurning)
{
    // Bursts of every byte, overlong and in fragments: each window ends, and the
    // decoder still takes a clean frame afterwards.
    std::string everything;
    for (int b = 0; b < 256; ++b)
        everything += static_cast<char>(b);
    Send(everything + everything);
    ASSERT_TRUE(WaitFor([&] { return !decoder_.Frames().empty() && !decoder_.WindowOpen(); }));
    Peer([this, everything] {
        for (int i = 0; i < 5; ++i) {
            Send(everything.substr(static_cast<std::size_t>(i) * 7, 3));
            Pause(30);
        }
    });
    JoinPeer();
    // What stayed queued goes out with the next bursts; then a clean frame
    // reads as itself.
    bool clean = false;
    for (int i = 0; i < 20 && !clean; ++i) {
        const std::size_t before = decoder_.Frames().size();
        Send("12345");
        ASSERT_TRUE(WaitFor([&] { return decoder_.Frames().size() > before && !decoder_.WindowOpen(); }));
        clean = decoder_.Frames().back() == "12345";
    }
    EXPECT_TRUE(clean);
}

TEST_F(FrameWindowTest, BytesArrivingAsTheWindowClosesOpenTheNextWindow)
{
    // The meter's last frame comes after the window's last read, and its
    // receive event is taken (and passed over) while the window is still
    // open; the meter then falls silent.
    std::atomic<bool> passedOver{false};
    decoder_.AfterDecode = [this, &passedOver, once = true]() mutable {
        if (!std::exchange(once, false))
            return;
        const int events = decoder_.RxEvents;
        Send("last");
        for (int ms = 0; ms < 5000 && decoder_.RxEvents == events; ++ms)
            Pause(1);
        passedOver = decoder_.RxEvents > events;
    };
    Send("first");
    ASSERT_TRUE(WaitFor([&] { return decoder_.Frames().size() >= 2; }));
    EXPECT_TRUE(passedOver);
    EXPECT_EQ(decoder_.Frames(), (std::vector<AnsiString>{"first", "last"}));
}

TEST_F(FrameWindowTest, ClosingThePortDropsAnOpenWindow)
{
    Send("01234");
    ASSERT_TRUE(WaitFor([&] { return decoder_.WindowOpen(); }));
    decoder_.SetPort(NoPort);
    EXPECT_FALSE(decoder_.WindowOpen());
    EXPECT_FALSE(decoder_.Comm().IsOpen());
    Linger(300);
    EXPECT_TRUE(decoder_.Frames().empty());
}

// ---- The watchdog on a fake clock

TEST_F(MultimeterTest, SilenceRaisesTheErrorFlagAtTheFirstTickAndClearsTheValuesAtTheSecond)
{
    TFakeClock clock(1'000'000'000);
    TScopedClock installed(clock);
    TRecordingDecoder decoder;
    decoder.SetValue(1, 3.5L);
    decoder.SetHasData(true);
    clock.AdvanceMs(2000);
    ASSERT_TRUE(WaitFor([&] { return !decoder.HasData(); }));
    EXPECT_EQ(decoder.MissCount, 1);
    EXPECT_EQ(decoder.GetValue(1), 3.5L);
    clock.AdvanceMs(2000);
    ASSERT_TRUE(WaitFor([&] { return decoder.GetValue(1) == 0.0L; }));
    EXPECT_EQ(decoder.MissCount, 2);
    // A frame seen within a period: the next tick only resets the count.
    decoder.SetValue(1, 1.0L);
    decoder.SetHasData(true);
    decoder.FrameSeen = true;
    clock.AdvanceMs(2000);
    ASSERT_TRUE(WaitFor([&] { return !decoder.FrameSeen; }));
    EXPECT_EQ(decoder.MissCount, 0);
    EXPECT_TRUE(decoder.HasData());
    EXPECT_EQ(decoder.GetValue(1), 1.0L);
    decoder.StopTimers();
}

} // namespace
