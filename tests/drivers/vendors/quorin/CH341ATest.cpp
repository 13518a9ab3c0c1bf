// The CH341A device on the fake "CH341DLL.dll": one chip function per
// falling clock edge with its arguments from the parameter pins, the results
// on the result pins, lengths kept to the buffer and to the "$w" text, and a
// function the library lacks as a failed call.
#include "QuorinTestSupport.h"
#include "drivers/vendors/quorin/DLL_CH341A.h"
#include "drivers/vendors/quorin/IO_CH341A.h"
#include "platform/AnsiText.h"
#include "platform/AnsiUtf8.h"
#include "support/ByteSweep.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace {

class CH341ATest : public QuorinTest {
protected:
    // A device on the fake set to the function, started.
    static void Choose(TDriverBench& bench, Integer function)
    {
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) { page.Set("Funktion", function); });
        bench.Start();
        bench.Fake<TCH341>().Calls.clear();
    }
    // The clock's falling edge.
    static void Clock(TDriverBench& bench)
    {
        bench.SetInput(TCH341APort::Clock, true);
        bench.Step();
        bench.SetInput(TCH341APort::Clock, false);
        bench.Step();
    }
    static TPin& Pin(TDriverBench& bench, Integer i) { return *bench.Device().Ports[0]->Pins[i]; }
};

TEST_F(CH341ATest, OneCallPerFallingClockEdge)
{
    TDriverBench bench("TCH341A", "CH341DLL");
    Choose(bench, 18);   // SetStream
    bench.SetInputValue(TCH341APort::wa, 3);
    const struct {
        bool Clock;
        std::size_t Calls;
    } steps[] = {{false, 0}, {false, 0}, {true, 0}, {true, 0}, {false, 1},
                 {false, 1}, {false, 1}, {true, 1},  {false, 2}};
    for (const auto& step : steps) {
        bench.SetInput(TCH341APort::Clock, step.Clock);
        bench.Step();
        EXPECT_EQ(bench.Fake<TCH341>().Calls.size(), step.Calls);
    }
    EXPECT_EQ(bench.Fake<TCH341>().Calls, (TCalls{"CH341SetStream(0,3)", "CH341SetStream(0,3)"}));
    bench.Stop();
}

TEST_F(CH341ATest, StatusBytesAndTheirHexText)
{
    for (const Integer function : {9, 10}) {
        SCOPED_TRACE(function);
        TDriverBench bench("TCH341A", "CH341DLL");
        Choose(bench, function);
        const std::string entry = function == 9 ? "CH341GetStatus" : "CH341GetInput";
        bench.Script<TCH341>(entry + ".status", {0x12345678});
        Clock(bench);
        EXPECT_EQ(bench.Fake<TCH341>().Calls, (TCalls{entry + "(0,ptr)"}));
        const Extended bytes[] = {120, 86, 52, 18};
        for (Integer i = 0; i < 4; ++i)
            EXPECT_EQ(Pin(bench, TCH341APort::ra + i).GetValue(), bytes[i]) << i;
        EXPECT_EQ(Pin(bench, TCH341APort::TextOut).Text, "12345678");
        EXPECT_EQ(Pin(bench, TCH341APort::Error).GetValue(), 0.0L);
        bench.Stop();
    }
}

// Each function's call as the library sees it, with wa = 3, wb = 4, wc = 2
// and "$w" "abc", and its text result.
TEST_F(CH341ATest, EachFunctionCallsItsEntryWithThePins)
{
    const struct {
        Integer Function;
        const char* Call;
        std::optional<std::string> Result;   // none: "$r" untouched
    } cases[] = {
        {0, "CH341MemWriteAddr0(0,3,616263)", {}},
        {1, "CH341MemWriteAddr1(0,3,616263)", {}},
        {2, "CH341MemReadAddr0(0,3)", "\x01\x02\x03"},
        {3, "CH341MemReadAddr1(0,3)", "\x01\x02\x03"},
        {4, "CH341EppWriteData(0,3,616263)", {}},
        {5, "CH341EppWriteAddr(0,3,616263)", {}},
        {6, "CH341EppReadData(0,3)", "\x01\x02\x03"},
        {7, "CH341EppReadAddr(0,3)", "\x01\x02\x03"},
        {8, "CH341EppSetAddr(0,3)", {}},
        {11, "CH341SetOutput(0,3,4,2)", {}},
        {12, "CH341Set_D5_D0(0,3,4)", {}},
        {13, "CH341StreamI2C(0,3,616263,4)", std::string(4, '\0')},
        {14, "CH341ReadI2C(0,3,4)", "\x01"},
        {15, "CH341WriteI2C(0,3,4,2)", {}},
        {16, "CH341ReadEEPROM(0,3,4,2)", "\x01\x02"},
        {17, "CH341WriteEEPROM(0,3,4,2,6162)", {}},
        {18, "CH341SetStream(0,3)", {}},
        {19, "CH341BitStreamSPI(0,3,616263)", "\x01\x02\x03"},
        {20, "CH341StreamSPI4(0,3,4,61626300)", std::string("abc\0", 4)},
        {21, "CH341StreamSPI3(0,3,4,61626300)", std::string("abc\0", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Function);
        TDriverBench bench("TCH341A", "CH341DLL");
        Choose(bench, c.Function);
        bench.SetInputValue(TCH341APort::wa, 3);
        bench.SetInputValue(TCH341APort::wb, 4);
        bench.SetInputValue(TCH341APort::wc, 2);
        bench.SetInputText(TCH341APort::TextIn, "abc");
        for (const char* filled : {"CH341MemReadAddr0.buffer", "CH341MemReadAddr1.buffer", "CH341EppReadData.buffer",
                                   "CH341EppReadAddr.buffer", "CH341ReadI2C.value", "CH341ReadEEPROM.buffer",
                                   "CH341BitStreamSPI.buffer"})
            bench.Script<TCH341>(filled, {1, 2, 3});
        Pin(bench, TCH341APort::TextOut).Text = "kept";
        Clock(bench);
        EXPECT_EQ(bench.Fake<TCH341>().Calls, (TCalls{c.Call}));
        EXPECT_EQ(Pin(bench, TCH341APort::TextOut).Text, c.Result.value_or("kept"));
        EXPECT_EQ(Pin(bench, TCH341APort::Error).GetValue(), 0.0L);
        bench.Stop();
    }
}

TEST_F(CH341ATest, ReadI2CSetsTheTextAndRa)
{
    TDriverBench bench("TCH341A", "CH341DLL");
    Choose(bench, 14);
    bench.SetInputValue(TCH341APort::wa, 0x50);
    bench.SetInputValue(TCH341APort::wb, 300);   // taken as a byte: 44
    bench.Script<TCH341>("CH341ReadI2C.value", {0xA5});
    Clock(bench);
    EXPECT_EQ(bench.Fake<TCH341>().Calls, (TCalls{"CH341ReadI2C(0,80,44)"}));
    EXPECT_EQ(Pin(bench, TCH341APort::TextOut).Text, "\xA5");
    EXPECT_EQ(Pin(bench, TCH341APort::ra).GetValue(), 165.0L);
    // A failed call reports it; its byte is taken all the same.
    bench.Script<TCH341>("CH341ReadI2C", {0});
    bench.Script<TCH341>("CH341ReadI2C.value", {7});
    Clock(bench);
    EXPECT_EQ(Pin(bench, TCH341APort::Error).GetValue(), 5.0L);
    EXPECT_EQ(Pin(bench, TCH341APort::ra).GetValue(), 7.0L);
    Clock(bench);
    EXPECT_EQ(Pin(bench, TCH341APort::Error).GetValue(), 0.0L);
    bench.Stop();
}

// Lengths from the pins: a read never asks for more than the 1000-byte
// buffer (nor takes more back than it, whatever count the library reports),
// a write never more than the "$w" text holds, and no length is negative.
TEST_F(CH341ATest, LengthsStayWithinTheBufferAndTheText)
{
    const struct {
        Integer Function;
        Extended A, B, C;
        const char* Call;
        std::size_t ResultLength;
    } cases[] = {
        {0, 5000, 0, 0, "CH341MemWriteAddr0(0,3,616263)", 0},
        {4, -7, 0, 0, "CH341EppWriteData(0,0,)", 0},
        {2, 5000, 0, 0, "CH341MemReadAddr0(0,1000)", 1000},
        {7, -1, 0, 0, "CH341EppReadAddr(0,0)", 0},
        {13, 2000, 1500, 0, "CH341StreamI2C(0,3,616263,1000)", 1000},
        {16, 1, 0, 99999, "CH341ReadEEPROM(0,1,0,1000)", 1000},
        {17, 1, 0, 10, "CH341WriteEEPROM(0,1,0,3,616263)", 0},
        {19, 1e9, 0, 0, "CH341BitStreamSPI(0,1000,616263", 1000},
        {20, 1, -5, 0, "CH341StreamSPI4(0,1,0,)", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Function);
        TDriverBench bench("TCH341A", "CH341DLL");
        Choose(bench, c.Function);
        bench.SetInputValue(TCH341APort::wa, c.A);
        bench.SetInputValue(TCH341APort::wb, c.B);
        bench.SetInputValue(TCH341APort::wc, c.C);
        bench.SetInputText(TCH341APort::TextIn, "abc");
        // The library claims to have read more than it was given room for.
        bench.Script<TCH341>("CH341MemReadAddr0.length", {4000});
        Clock(bench);
        ASSERT_EQ(bench.Fake<TCH341>().Calls.size(), 1u);
        EXPECT_EQ(bench.Fake<TCH341>().Calls[0].rfind(c.Call, 0), 0u) << bench.Fake<TCH341>().Calls[0];
        if (c.ResultLength) {
            EXPECT_EQ(Pin(bench, TCH341APort::TextOut).Text.size(), c.ResultLength);
        }
        bench.Stop();
    }
}

// The SPI bit stream's text ends at its first zero byte; the SPI byte
// streams send theirs whole, so a flash read of address 001000h reaches the
// chip with its address.
TEST_F(CH341ATest, SpiStreamsSendTheirTextWhole)
{
    const struct {
        Integer Function;
        std::string Text;
        const char* Call;
    } cases[] = {
        {19, std::string("ab\0cd", 5), "CH341BitStreamSPI(0,5,6162000000)"},
        {20, std::string("ab\0cd", 5), "CH341StreamSPI4(0,1,5,6162006364)"},
        {21, std::string("ab\0cd", 5), "CH341StreamSPI3(0,1,5,6162006364)"},
        {20, std::string("\x03\0\x10\0", 4), "CH341StreamSPI4(0,1,4,03001000)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Call);
        TDriverBench bench("TCH341A", "CH341DLL");
        Choose(bench, c.Function);
        // The bit stream's length is wa; the byte streams' chip select is
        // wa and their length wb.
        bench.SetInputValue(TCH341APort::wa, c.Function == 19 ? 5 : 1);
        bench.SetInputValue(TCH341APort::wb, Extended(c.Text.size()));
        bench.SetInputText(TCH341APort::TextIn, c.Text);
        Clock(bench);
        EXPECT_EQ(bench.Fake<TCH341>().Calls, (TCalls{c.Call}));
        EXPECT_EQ(Pin(bench, TCH341APort::Error).GetValue(), 0.0L);
        bench.Stop();
    }
}

// Through an SPI stream, which reads back as many bytes as it sends: every
// byte the chip returns is one character of "$r", and that text on "$w" goes
// out as the same bytes; a typed text goes with one '?' for each letter
// beyond Windows-1252, never with a mark of the program's texts.
TEST_F(CH341ATest, EveryByteComesBackAsThatByteAndLettersGoAsSingleBytes)
{
    TDriverBench bench("TCH341A", "CH341DLL");
    Choose(bench, 20);
    bench.SetInputValue(TCH341APort::wa, 1);
    // The call the text makes, the length being the bytes expected out.
    const auto call = [&](const AnsiString& text, const std::string& out) {
        bench.SetInputValue(TCH341APort::wb, Extended(out.size()));
        bench.SetInputText(TCH341APort::TextIn, text);
        bench.Fake<TCH341>().Calls.clear();
        Clock(bench);
        return bench.Fake<TCH341>().Calls;
    };
    const auto expected = [](const std::string& out) {
        return TCalls{"CH341StreamSPI4(0,1," + std::to_string(out.size()) + "," +
                      QByteArray::fromStdString(out).toHex().toUpper().toStdString() + ")"};
    };
    for (const std::string& bytes : DeviceByteRuns()) {
        SCOPED_TRACE(QByteArray::fromStdString(bytes).toHex(' ').toStdString());
        EXPECT_EQ(call(AnsiFromDeviceBytes(bytes), bytes), expected(bytes));
        const AnsiString received = Pin(bench, TCH341APort::TextOut).Text;
        EXPECT_EQ(received, AnsiFromDeviceBytes(bytes));
        EXPECT_EQ(call(received, bytes), expected(bytes));
    }
    for (const TSweepText& script : SweepTexts)
        EXPECT_EQ(call(QStringToAnsi(QString::fromUtf8(script.Utf8)), script.Bytes), expected(script.Bytes))
            << script.Script;
    bench.Stop();
}

// The library is bound with the entries it has: a function whose entry it
// lacks is a failed call, never a jump through an empty entry.
TEST_F(CH341ATest, FunctionTheLibraryLacksIsAFailedCall)
{
    for (const Integer function : {9, 21}) {
        SCOPED_TRACE(function);
        TDriverBench bench("TCH341A", "CH341DLLWithoutStatus");
        Choose(bench, function);
        EXPECT_TRUE(TCH341::Loaded());
        Clock(bench);
        EXPECT_TRUE(bench.Fake<TCH341>().Calls.empty());
        EXPECT_EQ(Pin(bench, TCH341APort::Error).GetValue(), 5.0L);
        bench.Stop();
    }
}

// A record whose function lies outside the list (damaged, edited by hand or
// written by a newer program) keeps it: the clock calls nothing and the call
// counts as failed, never as the first or the last function of the list.
TEST_F(CH341ATest, AStoredFunctionOutsideTheListCallsNothingAndFails)
{
    for (const Integer function : {-1, 22, 99}) {
        SCOPED_TRACE(function);
        TDriverBench stored("TCH341A");
        stored.DeviceAs<TCH341A>().FunctionIndex = function;
        TDriverBench bench("TCH341A", "CH341DLL");
        bench.ReadRecord(stored.Record());
        EXPECT_EQ(bench.DeviceAs<TCH341A>().FunctionIndex, function);
        EXPECT_EQ(bench.Record(), stored.Record());
        bench.Start();
        bench.Fake<TCH341>().Calls.clear();
        bench.SetInputText(TCH341APort::TextIn, "abc");
        Clock(bench);
        EXPECT_TRUE(bench.Fake<TCH341>().Calls.empty());
        EXPECT_EQ(Pin(bench, TCH341APort::Error).GetValue(), 5.0L);
        bench.Stop();
    }
}

TEST_F(CH341ATest, FunctionRowListsTheChipFunctions)
{
    TDriverBench bench("TCH341A", "CH341DLL");
    bench.Settings(TDriverBench::Cancel);
    ASSERT_GE(bench.LastRows.size(), 2u);
    EXPECT_EQ(bench.LastRows[0].Caption, DeviceIndexRow);
    const TSettingsRow& row = bench.LastRows[1];
    EXPECT_EQ(row.Caption, "Funktion");
    ASSERT_EQ(row.Items.size(), 22u);
    EXPECT_EQ(row.Items.front(), "MemWriteAddr0");
    EXPECT_EQ(row.Items[9], "GetStatus");
    EXPECT_EQ(row.Items.back(), "StreamSPI3");
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set("Funktion", 21); });
    TDriverBench copy("TCH341A");
    copy.ReadRecord(bench.Record());
    EXPECT_EQ(copy.DeviceAs<TCH341A>().FunctionIndex, 21);
    EXPECT_EQ(copy.DeviceAs<TCH341A>().Port().FunctionIndex, 21);
}

} // namespace
