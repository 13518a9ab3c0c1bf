// The TOP16DIO board on the fake D2XX backend: each function's command and
// reply, the counter's sum and reset, channels of one board sharing its
// handle with one command outstanding, the settings and the record, and a
// board unplugged mid-run.
#include "drivers/vendors/VendorFamilies.h"
#include "engine/AnsiLiteral.h"
#include "drivers/vendors/tctec/IO_Top16.h"
#include "fakes/FakeD2xx.h"
#include "platform/Stream.h"
#include "support/ByteSweep.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

// A reply is read as its bytes, and a command is bytes.
static_assert(std::is_invocable_v<decltype(&Top16ReplyValue), TTop16Function, Integer, const TDeviceBytes&> &&
              !std::is_invocable_v<decltype(&Top16ReplyValue), TTop16Function, Integer, std::string_view> &&
              !std::is_invocable_v<decltype(&Top16HexField), const char*, std::size_t, std::size_t>);
static_assert(std::is_same_v<decltype(Top16Command(TTop16Function::DigitalIn, 1, 0)), TDeviceBytes>);

using TCalls = std::vector<std::string>;

TFakeBytes Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

std::string Text(const TFakeBytes& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// The first turn comes 200 ms after the start, the next ones every 10 ms.
constexpr Integer FirstTurn = 201;
constexpr Integer Turn = 11;

class Top16Test : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(VendorDeviceRows()); }

    // The first attached board, one channel's function.
    static void Choose(TDriverBench& bench, TTop16Function function, Integer channel)
    {
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
            page.Set("Gerät"_ansi, 1);
            page.Set("Funktion", Integer(function));
            page.Set("Kanal", channel);
        });
    }
    static TTop16& Top16(TDriverBench& bench) { return bench.DeviceAs<TTop16>(); }

    TFakeD2xx ftdi;
    TFakeD2xxBoard& board = ftdi.Attach("TCTEC TOP16DIO");
};

TEST_F(Top16Test, StartSetsTheLineUp)
{
    TDriverBench bench("TTop16");
    Choose(bench, TTop16Function::DigitalIn, 1);
    bench.Start();
    EXPECT_EQ(board.Calls, (TCalls{"FT_ResetDevice()", "FT_SetFlowControl(0,0,0)", "FT_SetDataCharacteristics(8,0,0)",
                                   "FT_SetTimeouts(150,150)", "FT_SetBaudRate(115200)", "FT_Purge(3)"}));
    bench.Step(FirstTurn - 1);
    EXPECT_TRUE(board.Written.empty());
    bench.Step();
    EXPECT_EQ(Text(board.Written), "#0000\r");
    bench.Stop();
    EXPECT_EQ(ftdi.HandleFault(), "");
}

// Three send turns, each answered by the board: which commands go out.
TEST_F(Top16Test, CommandsOfEachFunction)
{
    const struct {
        const char* Name;
        TTop16Function Function;
        Integer Channel;
        Extended Input;   // the function's component input (level, gain or PWM value)
        const char* Reply;
        const char* Written;
    } cases[] = {
        {"digital in", TTop16Function::DigitalIn, 1, 0, "#0000\r", "#0000\r#0000\r#0000\r"},
        {"output 3 on, once", TTop16Function::DigitalOut, 3, 5, "#0400\r", "#0404\r"},
        {"output 8 off: nothing", TTop16Function::DigitalOut, 8, 0, "#0000\r", ""},
        {"gain 0", TTop16Function::AnalogIn, 2, 0, "#0000\r", "#Z2\r#Z2\r#Z2\r"},
        {"gain 9 counts as 6", TTop16Function::AnalogIn, 2, 9, "#0000\r", "#T2\r#T2\r#T2\r"},
        {"gain 2.6 rounds", TTop16Function::AnalogIn, 5, 2.6L, "#0000\r", "#W5\r#W5\r#W5\r"},
        {"PWM 128, acknowledged once", TTop16Function::PwmOut, 1, 128, "#P1\r", "#P180\r"},
        {"PWM 300 as its low byte", TTop16Function::PwmOut, 7, 300, "#P7\r", "#P72C\r"},
        {"counter", TTop16Function::CounterIn, 4, 0, "#0000\r", "#I4\r#I4\r#I4\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeD2xx fake;
        TFakeD2xxBoard& box = fake.Attach("TCTEC TOP16DIO");
        TDriverBench bench("TTop16");
        Choose(bench, c.Function, c.Channel);
        if (bench.Hardware().InputCount)
            bench.SetInputValue(0, c.Input);
        bench.Start();
        bench.Step(FirstTurn);
        for (Integer turn = 0; turn < 5; ++turn) {
            if (!box.Written.empty() && Top16(bench).IsBoxPending())
                box.Reply(Bytes(c.Reply));
            bench.Step(Turn);
        }
        EXPECT_EQ(Text(box.Written), c.Written);
        bench.Stop();
        EXPECT_EQ(fake.HandleFault(), "");
    }
}

TEST_F(Top16Test, OutputSwitchedOnAndOff)
{
    // The board acknowledges each command with the output byte.
    board.Answer(Bytes("#0404\r"), Bytes("#0400\r"));
    board.Answer(Bytes("#0004\r"), Bytes("#0000\r"));
    TDriverBench bench("TTop16");
    Choose(bench, TTop16Function::DigitalOut, 3);
    bench.Start();
    bench.Step(FirstTurn);
    EXPECT_TRUE(board.Written.empty());
    const struct {
        bool On;
        const char* Written;
    } steps[] = {{true, "#0404\r"}, {true, ""}, {false, "#0004\r"}, {false, ""}, {true, "#0404\r"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Written);
        board.Written.clear();
        bench.SetInput(0, s.On);
        bench.Step(2 * Turn);   // a send turn and its receive turn
        EXPECT_EQ(Text(board.Written), s.Written);
    }
    bench.Stop();
}

// What a reply carries onto the channel's component output.
TEST_F(Top16Test, RepliesGiveTheInputs)
{
    // A field of bytes that spell an Arabic-Indic one as UTF-8 before a '1':
    // only the '1' is a digit.
    const std::string otherDigits = "#" + HexBytes("81 D9 A1") + "1\r";
    const struct {
        const char* Name;
        TTop16Function Function;
        Integer Channel;
        std::vector<const char*> Replies;   // one per receive turn
        std::vector<Extended> Values;       // the output after each
    } cases[] = {
        {"digital in 3", TTop16Function::DigitalIn, 3, {"#0400\r", "#FB00\r", "#FF\r", "#04xx\r"}, {5, 0, 0, 5}},
        {"digital in 8", TTop16Function::DigitalIn, 8, {"#80..\r", "#7F..\r"}, {5, 0}},
        {"analogue", TTop16Function::AnalogIn, 2, {"#1234\r", "#FFFF\r", "#12\r"}, {0x1234, 0xFFFF, 0xFFFF}},
        {"counter 5, then 3", TTop16Function::CounterIn, 1, {"#0005\r", "#0003\r", "#03\r", "#0000\r"}, {5, 8, 8, 8}},
        {"counter field not hex", TTop16Function::CounterIn, 1, {"#-999\r", "#1E9Z\r", "#TRUE\r"}, {0, 65535, 65540}},
        {"analogue field of bytes", TTop16Function::AnalogIn, 2, {otherDigits.c_str()}, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeD2xx fake;
        TFakeD2xxBoard& box = fake.Attach("TCTEC TOP16DIO");
        TDriverBench bench("TTop16");
        Choose(bench, c.Function, c.Channel);
        bench.Start();
        bench.Step(FirstTurn);
        const Integer out = bench.Hardware().OutputCount - 1;
        for (std::size_t i = 0; i < c.Replies.size(); ++i) {
            SCOPED_TRACE(c.Replies[i]);
            box.Replies.clear();
            box.Reply(Bytes(c.Replies[i]));
            bench.Step(Turn);
            // A short reply waits for its rest; given up after the board's
            // read time-out (150 ms) and the machine's latency (200 ms), the
            // board takes the next command once its line stayed as long quiet.
            constexpr Integer GiveUpMs = 150 + 200;
            for (Integer ms = 0; ms < 2 * GiveUpMs + Turn && Top16(bench).IsBoxPending(); ++ms)
                bench.Step();
            EXPECT_EQ(bench.Hardware().Outputs[out].Value, c.Values[i]);
            EXPECT_FALSE(Top16(bench).IsBoxPending());
            bench.Step(Turn);
        }
        bench.Stop();
    }
}

TEST_F(Top16Test, FallingResetZeroesTheNextCount)
{
    TDriverBench bench("TTop16");
    Choose(bench, TTop16Function::CounterIn, 2);
    EXPECT_EQ(bench.Device().getInputShortName(0), "|RST2");
    bench.Start();
    bench.Step(FirstTurn);
    EXPECT_EQ(Text(board.Written), "#I2\r");
    const auto receive = [&](const char* reply) {
        board.Reply(Bytes(reply));
        bench.Step(Turn);
        const Extended count = bench.Hardware().Outputs[0].Value;
        bench.Step(Turn);
        return count;
    };
    EXPECT_EQ(receive("#0005\r"), 5);
    bench.SetInput(0, true);   // rising: no reset
    EXPECT_EQ(receive("#0003\r"), 8);
    bench.SetInput(0, false);
    bench.Step();
    EXPECT_EQ(receive("#0002\r"), 0);
    EXPECT_EQ(receive("#0004\r"), 4);
    bench.Stop();
}

// Two channels of one board: the first to start opens it, the second uses
// that handle; one command is outstanding at a time; the handle is closed
// once, by the last to stop.
TEST_F(Top16Test, ChannelsOfOneBoardShareItsHandleAndTakeTurns)
{
    for (const bool openerStopsFirst : {true, false}) {
        SCOPED_TRACE(openerStopsFirst);
        TFakeD2xx fake;
        TFakeD2xxBoard& box = fake.Attach("TCTEC TOP16DIO");
        box.Answer(Bytes("#0000\r"), Bytes("#0300\r"));
        TDriverBench first("TTop16");
        TDriverBench second("TTop16");
        Choose(first, TTop16Function::DigitalIn, 1);
        Choose(second, TTop16Function::DigitalIn, 2);
        first.Start();
        second.Start();
        EXPECT_EQ(fake.HandleLog, (TCalls{"open 1 board 0"}));
        EXPECT_EQ(Top16(second).Handle, Top16(first).Handle);
        EXPECT_EQ(std::count(box.Calls.begin(), box.Calls.end(), "FT_ResetDevice()"), 1);
        box.Calls.clear();
        // The second bench's clock is the one the devices read.
        for (Integer ms = 0; ms < FirstTurn + 8 * Turn; ++ms) {
            second.Step();
            first.Step();
        }
        std::string turns;
        for (const std::string& call : box.Calls)
            turns += call.starts_with("FT_Write") ? "W" : call.starts_with("FT_Read") ? "R" : "?";
        EXPECT_EQ(turns.find("WW"), std::string::npos) << turns;
        EXPECT_GE(turns.size(), 6u) << turns;
        EXPECT_EQ(first.Hardware().Outputs[0].Value, 5.0L);
        EXPECT_EQ(second.Hardware().Outputs[0].Value, 5.0L);
        (openerStopsFirst ? first : second).Stop();
        EXPECT_EQ(fake.OpenHandles(), 1);
        (openerStopsFirst ? second : first).Stop();
        EXPECT_EQ(fake.HandleLog, (TCalls{"open 1 board 0", "close 1"}));
        EXPECT_EQ(fake.HandleFault(), "");
        // The next run opens the board afresh.
        second.Start();
        first.Start();
        EXPECT_EQ(Top16(first).Handle, Top16(second).Handle);
        first.Stop();
        second.Stop();
        EXPECT_EQ(fake.HandleLog, (TCalls{"open 1 board 0", "close 1", "open 2 board 0", "close 2"}));
        EXPECT_EQ(fake.HandleFault(), "");
    }
}

TEST_F(Top16Test, UnpluggedBoardKeepsTheInputAndOpensAgainAtTheNextStart)
{
    TDriverBench bench("TTop16");
    Choose(bench, TTop16Function::DigitalIn, 1);
    bench.Start();
    bench.Step(FirstTurn);
    board.Reply(Bytes("#0100\r"));
    bench.Step(2 * Turn);
    EXPECT_EQ(bench.Hardware().Outputs[0].Value, 5.0L);
    EXPECT_TRUE(Top16(bench).IsBoxPending());   // the next command went out
    ftdi.Unplug(0);
    board.Calls.clear();
    bench.Step(5 * Turn);
    // A failing digital read is tried again every turn; nothing else goes
    // out (the reply wait looks at the queue's status).
    std::erase(board.Calls, "FT_GetQueueStatus()");
    EXPECT_EQ(board.Calls, TCalls(5, "FT_Read(6)"));
    EXPECT_EQ(bench.Hardware().Outputs[0].Value, 5.0L);
    bench.Stop();
    ftdi.Replug(0);
    board.Written.clear();
    bench.Start();
    EXPECT_FALSE(Top16(bench).IsBoxPending());
    bench.Step(FirstTurn);
    EXPECT_EQ(Text(board.Written), "#0000\r");
    bench.Stop();
    EXPECT_EQ(ftdi.HandleLog, (TCalls{"open 1 board 0", "close 1", "open 2 board 0", "close 2"}));
    EXPECT_EQ(ftdi.HandleFault(), "");
    EXPECT_TRUE(bench.Boxes().empty());
}

TEST_F(Top16Test, SettingsPortAndPinsFollowFunctionAndChannel)
{
    const struct {
        TTop16Function Function;
        Integer Channel;
        const char* PortName;
        std::vector<AnsiString> Inputs;    // the component's inputs (hardware outputs)
        std::vector<AnsiString> Outputs;   // its outputs (hardware inputs), long names
    } cases[] = {
        {TTop16Function::DigitalIn, 1, "Digital IN", {}, {"DIN1"}},
        {TTop16Function::DigitalOut, 8, "Digital OUT", {"DOUT8"}, {}},
        {TTop16Function::AnalogIn, 2, "Analog IN", {"Gain Select2"}, {"AIN2"}},
        {TTop16Function::PwmOut, 3, "PWM OUT", {"PWM3"}, {}},
        {TTop16Function::CounterIn, 4, "COUNTER IN", {"RESET4"}, {"COUNT4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.PortName);
        TDriverBench bench("TTop16");
        Choose(bench, c.Function, c.Channel);
        ASSERT_GE(bench.LastRows.size(), 3u);
        EXPECT_EQ(bench.LastRows[0].Caption, "Gerät"_ansi);
        EXPECT_EQ(bench.LastRows[0].Items, (std::vector<AnsiString>{"Kein", "TCTEC TOP16DIO #1"}));
        EXPECT_EQ(bench.LastRows[1].Caption, "Funktion");
        EXPECT_EQ(bench.LastRows[1].Items, (std::vector<AnsiString>{"Digital Input", "Digital Output", "Analog Input",
                                                                   "PWM Output", "Counter Input"}));
        EXPECT_EQ(bench.LastRows[2].Caption, "Kanal");
        EXPECT_EQ(bench.LastRows[2].Kind, TSettingsRow::TKind::Spin);
        EXPECT_EQ(bench.LastRows[2].Min, 1);
        EXPECT_EQ(bench.LastRows[2].Max, 8);
        TTop16& top16 = Top16(bench);
        EXPECT_EQ(top16.Port().PortName, c.PortName);
        std::vector<AnsiString> inputs, outputs;
        for (Integer i = 0; i < bench.Hardware().InputCount; ++i)
            inputs.push_back(top16.getInputLongName(i));
        for (Integer i = 0; i < bench.Hardware().OutputCount; ++i)
            outputs.push_back(top16.getOutputLongName(i));
        EXPECT_EQ(inputs, c.Inputs);
        EXPECT_EQ(outputs, c.Outputs);
        EXPECT_TRUE(bench.RecordReadsBack());
        TDriverBench copy("TTop16");
        copy.ReadRecord(bench.Record());
        EXPECT_EQ(Top16(copy).Channel, c.Channel);
        EXPECT_EQ(Top16(copy).Function(), c.Function);
        EXPECT_EQ(Top16(copy).Port().PortName, c.PortName);
        EXPECT_EQ(copy.Device().Address, 1);
        EXPECT_TRUE(bench.CancelRestores([](TSettingsPage& page) {
            page.Set("Funktion", 4);
            page.Set("Kanal", 6);
        }));
    }
}

// The record's channel and function come from a file: values the board does
// not have are limited to it, never an index past the function table.
// A channel or function outside the rows' lists (damaged, edited by hand or
// newer) is no choice of the user's: the record is refused rather than
// switching output 8 or 1 (perhaps another device's) or sending counter reads.
TEST_F(Top16Test, RecordWithChannelOrFunctionOutOfRangeIsRefused)
{
    const struct {
        Integer Channel, Function;
    } cases[] = {{0, 0}, {9, 0}, {1000, 0}, {-5, 0}, {1, 5}, {1, -1}, {1, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Channel << " " << c.Function);
        TDriverBench bench("TTop16");
        Top16(bench).Channel = c.Channel;
        Top16(bench).FunctionIndex = c.Function;
        const std::vector<Byte> record = bench.Record();
        TDriverBench copy("TTop16");
        EXPECT_THROW(copy.ReadRecord(record), EReadError);
        EXPECT_EQ(Top16(copy).Channel, 1);
        EXPECT_EQ(Top16(copy).FunctionIndex, 0);
    }
}

} // namespace
