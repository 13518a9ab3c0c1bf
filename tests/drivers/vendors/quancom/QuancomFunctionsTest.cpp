// The Quancom cards' function devices on the fake "QLIB32.dll": the functions
// as rows, the card opened by type and number (type 0 too), all 64 inputs of
// ReadDI64, output patterns written on change and once after every start,
// the analogue latch after each write only, the special function on a
// falling clock with its arguments limited, the library or the card missing,
// damaged records.
#include "drivers/vendors/DaqFamilies.h"
#include "drivers/vendors/quancom/DLL_QLib.h"
#include "drivers/vendors/quancom/IO_QuancomFunctions.h"
#include "platform/AnsiText.h"
#include "platform/IniFile.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using TQLibCalls = std::vector<std::string>;

class QuancomFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(DaqDeviceRows()); }

    static TQuancomInterface& Device(TDriverBench& bench) { return bench.DeviceAs<TQuancomInterface>(); }
    // The card and, for the channel devices, the function, channel and mode.
    static void Choose(TDriverBench& bench, Integer cardId, Integer devNo, Integer function = -1,
                       Integer channel = 0, Integer mode = 0)
    {
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
            page.Set("CardID", cardId);
            page.Set("DevNo", devNo);
            if (function >= 0) {
                page.Set("Funktion", function);
                page.Set("Channel", channel);
                page.Set("Mode", mode);
            }
        });
    }
    // The handle the fake gives the card.
    static std::string Handle(Cardinal cardId, Cardinal devNo) { return std::to_string(0x1000 + cardId * 16 + devNo); }
    // The level of the device's input pin i (the component lists its outputs last to first).
    static bool InputHigh(TDriverBench& bench, Integer i)
    {
        return bench.Hardware().Outputs[bench.Hardware().OutputCount - 1 - i].Value > 2.5L;
    }
};

TEST_F(QuancomFunctionsTest, FunctionsAsRows)
{
    const std::vector<AnsiString> channelRows = {"QUANCOM QLIB", "Funktion", "Parameter (QLIB)",
                                                 "CardID",       "DevNo",    "Channel",
                                                 "Mode",         "Optionen", "Zur Laufzeit einstellbar"};
    const struct {
        const char* Class;
        const char* Name;
        const char* Bibo;
        Integer Inputs;    // the component's, with the default function
        Integer Outputs;
        std::vector<AnsiString> Functions;
        std::vector<AnsiString> Captions;
    } cases[] = {
        {"TQuancom_ReadDI", "QLIB - Read Digital Inputs", "QLIB\rRead DI", 0, 8,
         {"ReadDI1", "ReadDI8", "ReadDI16", "ReadDI32", "ReadDI64"},
         channelRows},
        {"TQuancom_WriteDO", "QLIB - Write Digital Outputs", "QLIB\rWrite DO", 8, 0,
         {"WriteDO1", "WriteDO8", "WriteDO16", "WriteDO32", "WriteDO64"},
         channelRows},
        {"TQuancom_WriteDA", "QLIB - Write Analogue Output", "QLIB\rWrite DA", 1, 0,
         {"WriteDA", "WriteDA + LatchDA"},
         channelRows},
        {"TQuancom_ReadAD", "QLIB - Read Analogue Input", "QLIB\rRead AD", 0, 1, {"ReadAD"},
         channelRows},
        {"TQuancom_SpecialFunc", "QLIB - Special Function", "QLIB\rSpecial Command", 4, 1, {},
         {"QUANCOM QLIB", "CardID", "DevNo", "Zur Laufzeit einstellbar"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Class);
        TDriverBench bench(c.Class, "QLIB32");
        TIOInterface& device = bench.Device();
        EXPECT_EQ(device.PortName, c.Name);
        EXPECT_EQ(device.BiboName(), c.Bibo);
        EXPECT_EQ(device.Praefix(), "QLIB");
        EXPECT_EQ(device.Beschriftung(), "QLIB");
        EXPECT_EQ(device.HelpContext, 36014);
        EXPECT_EQ(bench.Hardware().InputCount, c.Inputs);
        EXPECT_EQ(bench.Hardware().OutputCount, c.Outputs);
        bench.Settings(TDriverBench::Cancel);
        std::vector<AnsiString> captions;
        std::vector<AnsiString> functions;
        for (const TSettingsRow& row : bench.LastRows) {
            captions.push_back(row.Caption);
            if (row.Caption == "Funktion")
                functions = row.Items;
            if (row.Caption == "CardID") {
                ASSERT_EQ(row.Items.size(), 256u);
                EXPECT_EQ(row.Items[0], "0 = PAR8DA");
                EXPECT_EQ(row.Items[113], "113 = PCIEXPPROTO1");
                EXPECT_EQ(row.Items[114], "114 = RESERVED");
                EXPECT_EQ(row.Items[255], "255 = RESERVED");
            }
            if (row.Caption == "DevNo") {
                ASSERT_EQ(row.Items.size(), 16u);
                EXPECT_EQ(row.Items[15], "Device #15");
            }
        }
        EXPECT_EQ(captions, c.Captions);
        EXPECT_EQ(functions, c.Functions);
        EXPECT_EQ(bench.DriverMissing("QLIB"), 0);
        Choose(bench, 7, 2, c.Functions.empty() ? -1 : Integer(c.Functions.size()) - 1, 3, 4);
        bench.Start();
        EXPECT_EQ(bench.Fake<TQLib>().CallsOf("QAPIExtOpenCard"), (TQLibCalls{"QAPIExtOpenCard(7,2)"}));
        bench.Step(2);
        bench.Stop();
        EXPECT_EQ(bench.Fake<TQLib>().CallsOf("QAPIExtCloseCard"),
                  (TQLibCalls{"QAPIExtCloseCard(" + Handle(7, 2) + ")"}));
        EXPECT_TRUE(bench.RecordReadsBack());
        EXPECT_TRUE(bench.CancelRestores([](TSettingsPage& page) {
            page.Set("CardID", 114);
            page.Set("DevNo", 9);
        }));
    }
}

// Each width reads its pins from its own call; ReadDI64 takes all 64 bits,
// so the upper 32 pins are inputs of their own, not copies of the lower ones.
TEST_F(QuancomFunctionsTest, DigitalInputsOfEveryWidth)
{
    const struct {
        Integer Function;
        const char* Call;
        Integer Pins;
    } cases[] = {{0, "QAPIExtReadDI1", 1},
                 {1, "QAPIExtReadDI8", 8},
                 {2, "QAPIExtReadDI16", 16},
                 {3, "QAPIExtReadDI32", 32},
                 {4, "QAPIExtReadDI64", 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Call);
        TDriverBench bench("TQuancom_ReadDI", "QLIB32");
        Choose(bench, 75, 1, c.Function, 2, 9);
        ASSERT_EQ(bench.Hardware().OutputCount, c.Pins);
        bench.Start();
        TFakeVendorState& fake = bench.Fake<TQLib>();
        bench.Watched = &fake;
        // Every bit set but bit 1 and bit 34, so no upper pin equals the pin
        // 32 below it; whatever the call answers beyond the device's pins
        // goes nowhere.
        bench.Script<TQLib>(c.Call, {std::int64_t(~((std::uint64_t(1) << 1) | (std::uint64_t(1) << 34)))});
        bench.Step();
        for (Integer i = 0; i < c.Pins; ++i)
            EXPECT_EQ(InputHigh(bench, i), i != 1 && i != 34) << i;
        bench.Script<TQLib>(c.Call, {std::int64_t(std::uint64_t(1) << (c.Pins - 1))});
        bench.Step();
        for (Integer i = 0; i < c.Pins; ++i)
            EXPECT_EQ(InputHigh(bench, i), i == c.Pins - 1) << i;
        const std::string call = std::string(c.Call) + "(" + Handle(75, 1) + ",2,9)";
        EXPECT_EQ(fake.CallsOf(c.Call), (TQLibCalls{call, call}));
        // Each read waits 10 ms while the board steps without a second transfer.
        EXPECT_GE(bench.IdleSteps, 18);
        EXPECT_EQ(bench.Reentries, 0);
        bench.Stop();
    }
}

// The pattern goes out once after the start and then on changes only; the
// 10 ms pause follows every step whether it wrote or not. The low 32 bits go
// to the narrow calls, the whole mask to WriteDO64.
TEST_F(QuancomFunctionsTest, OutputPatternWrittenOnceWithThePauseEveryStep)
{
    const struct {
        Integer Function;
        const char* Call;
        Integer Pins;
        const char* Mask;   // the pattern with the first and the last pin high
    } cases[] = {{0, "QAPIExtWriteDO1", 1, "1"},
                 {1, "QAPIExtWriteDO8", 8, "129"},
                 {2, "QAPIExtWriteDO16", 16, "32769"},
                 {3, "QAPIExtWriteDO32", 32, "2147483649"},
                 {4, "QAPIExtWriteDO64", 64, "9223372036854775809"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Call);
        TDriverBench bench("TQuancom_WriteDO", "QLIB32");
        Choose(bench, 0, 0, c.Function, 1, 5);
        ASSERT_EQ(bench.Hardware().InputCount, c.Pins);
        bench.Start();
        TFakeVendorState& fake = bench.Fake<TQLib>();
        bench.Watched = &fake;
        const auto write = [&](const std::string& mask) {
            return std::string(c.Call) + "(" + Handle(0, 0) + ",1," + mask + ",5)";
        };
        bench.Step(3);
        EXPECT_EQ(fake.CallsOf(c.Call), (TQLibCalls{write("0")}));
        EXPECT_GE(bench.IdleSteps, 27);
        bench.SetInput(0, true);
        bench.SetInput(c.Pins - 1, true);
        const Integer idle = bench.IdleSteps;
        bench.Step(3);
        EXPECT_EQ(fake.CallsOf(c.Call), (TQLibCalls{write("0"), write(c.Mask)}));
        EXPECT_GE(bench.IdleSteps - idle, 27);
        EXPECT_EQ(bench.Reentries, 0);
        bench.Stop();
    }
}

// What a run wrote is no reason to leave the next run's first transfer out,
// whatever the inputs became meanwhile: a pattern or value that is the
// complement of the last one written goes out too.
TEST_F(QuancomFunctionsTest, FirstTransferOfEveryRunWrites)
{
    {
        TDriverBench bench("TQuancom_WriteDO", "QLIB32");
        Choose(bench, 0, 0, 4);
        bench.Start();
        bench.Step();
        bench.Stop();
        for (Integer i = 0; i < 64; ++i)
            bench.SetInput(i, true);
        bench.Start();
        bench.Step(2);
        bench.Stop();
        const std::string handle = Handle(0, 0);
        EXPECT_EQ(bench.Fake<TQLib>().CallsOf("QAPIExtWriteDO64"),
                  (TQLibCalls{"QAPIExtWriteDO64(" + handle + ",0,0,0)",
                              "QAPIExtWriteDO64(" + handle + ",0,18446744073709551615,0)"}));
    }
    {
        TDriverBench bench("TQuancom_WriteDA", "QLIB32");
        bench.SetInputValue(0, 5.0L);
        bench.Start();
        bench.Step();
        bench.Stop();
        bench.SetInputValue(0, -6.0L);
        bench.Start();
        bench.Step(2);
        bench.Stop();
        const std::string handle = Handle(0, 0);
        EXPECT_EQ(bench.Fake<TQLib>().CallsOf("QAPIExtWriteDA"),
                  (TQLibCalls{"QAPIExtWriteDA(" + handle + ",0,5,0)",
                              "QAPIExtWriteDA(" + handle + ",0,4294967290,0)"}));
    }
}

// The value is rounded halves to even and written on change only; with the
// latch function every write, and only a write, is followed by the latch.
TEST_F(QuancomFunctionsTest, AnalogueOutputWithAndWithoutTheLatch)
{
    for (const Integer function : {0, 1}) {
        SCOPED_TRACE(function);
        TDriverBench bench("TQuancom_WriteDA", "QLIB32");
        Choose(bench, 83, 4, function, 6, 1);
        bench.Start();
        TFakeVendorState& fake = bench.Fake<TQLib>();
        const std::string handle = Handle(83, 4);
        const std::string latch = "QAPIExtLatchDA(" + handle + ")";
        const auto write = [&](const char* value) { return "QAPIExtWriteDA(" + handle + ",6," + value + ",1)"; };
        TQLibCalls expected;
        const struct {
            Extended Input;
            const char* Sent;   // none: unchanged, no call
        } steps[] = {{2.5L, "2"},
                     {2.4L, nullptr},
                     {3.5L, "4"},
                     {4.4L, nullptr},
                     {1e12L, "2147483647"},
                     {-1e12L, "2147483648"},
                     {std::numeric_limits<Extended>::quiet_NaN(), "0"},   // no number sends 0
                     {std::numeric_limits<Extended>::infinity(), "2147483647"},
                     {-1e4000L, "2147483648"}};
        for (const auto& s : steps) {
            bench.SetInputValue(0, s.Input);
            bench.Step(2);
            if (s.Sent) {
                expected.push_back(write(s.Sent));
                if (function == 1)
                    expected.push_back(latch);
            }
        }
        TQLibCalls calls = fake.Calls;
        calls.erase(calls.begin());   // the opening
        EXPECT_EQ(calls, expected);
        bench.Stop();
    }
}

// The converter's answer is outside data: every 32-bit value is shown as it
// comes; a library without the call leaves the pin as it was.
TEST_F(QuancomFunctionsTest, AnalogueInputShowsTheConverterValue)
{
    TDriverBench bench("TQuancom_ReadAD", "QLIB32");
    Choose(bench, 90, 15, 0, 255, 255);
    bench.Start();
    bench.Script<TQLib>("QAPIExtReadAD", {1234, -2147483648LL, 2147483647});
    for (const Extended expected : {1234.0L, -2147483648.0L, 2147483647.0L}) {
        bench.Step();
        EXPECT_EQ(bench.Hardware().Outputs[0].Value, expected);
    }
    const std::string call = "QAPIExtReadAD(" + Handle(90, 15) + ",255,255)";
    EXPECT_EQ(bench.Fake<TQLib>().CallsOf("QAPIExtReadAD"), (TQLibCalls{call, call, call}));
    bench.Stop();
}

TEST_F(QuancomFunctionsTest, SpecialFunctionOnAFallingClockOnly)
{
    TDriverBench bench("TQuancom_SpecialFunc", "QLIB32");
    Choose(bench, 114, 1);
    EXPECT_EQ(bench.Device().getInputShortName(3), "|CLK");
    EXPECT_EQ(bench.Device().getOutputShortName(0), "RES");
    bench.SetInputValue(0, 3.7L);    // rounded
    bench.SetInputValue(1, -5.0L);   // limited to 0
    bench.SetInputValue(2, 1e12L);   // limited to 2147483647
    bench.Start();
    TFakeVendorState& fake = bench.Fake<TQLib>();
    bench.Step();
    bench.SetInput(3, true);
    bench.Step(2);
    EXPECT_TRUE(fake.CallsOf("QAPIExtSpecial").empty());
    bench.Script<TQLib>("QAPIExtSpecial", {-7});
    bench.SetInput(3, false);
    bench.Step(3);
    const std::string call = "QAPIExtSpecial(" + Handle(114, 1) + ",4,0,2147483647)";
    EXPECT_EQ(fake.CallsOf("QAPIExtSpecial"), (TQLibCalls{call}));
    EXPECT_EQ(bench.Hardware().Outputs[0].Value, -7.0L);
    // A rise only clears the change; the next fall calls again.
    bench.SetInputValue(0, 2.5L);
    bench.SetInput(3, true);
    bench.Step();
    bench.SetInput(3, false);
    bench.Step();
    EXPECT_EQ(fake.CallsOf("QAPIExtSpecial"),
              (TQLibCalls{call, "QAPIExtSpecial(" + Handle(114, 1) + ",2,0,2147483647)"}));
    EXPECT_EQ(bench.Hardware().Outputs[0].Value, 0.0L);
    EXPECT_EQ(bench.IdleSteps, 0);
    bench.Stop();
}

// Card-type id 0 is a card: it is opened and served. Only a 0 handle keeps
// the device inactive, without a message and without a close.
TEST_F(QuancomFunctionsTest, OnlyAZeroHandleKeepsTheDeviceInactive)
{
    for (const bool opens : {true, false}) {
        SCOPED_TRACE(opens);
        TDriverBench bench("TQuancom_WriteDO", "QLIB32");
        Choose(bench, 0, 3);
        if (!opens)
            bench.Script<TQLib>("QAPIExtOpenCard", {0});
        bench.SetInput(2, true);
        bench.Start();
        bench.Step(2);
        bench.Stop();
        const std::string handle = Handle(0, 3);
        const TQLibCalls expected = opens ? TQLibCalls{"QAPIExtOpenCard(0,3)", "QAPIExtWriteDO8(" + handle + ",0,4,0)",
                                                       "QAPIExtCloseCard(" + handle + ")"}
                                          : TQLibCalls{"QAPIExtOpenCard(0,3)"};
        EXPECT_EQ(bench.Fake<TQLib>().Calls, expected);
        EXPECT_EQ(bench.IdleSteps > 0, opens);
        EXPECT_TRUE(bench.Boxes().empty());
    }
}

// Without the library the settings still open after the warning naming
// "QLIB", every start warns again and the device stays inactive.
TEST_F(QuancomFunctionsTest, MissingLibraryWarnsAndTheDeviceStaysInactive)
{
    TDriverBench bench("TQuancom_ReadDI");
    Choose(bench, 5, 2, 4);
    EXPECT_EQ(bench.DriverMissing("QLIB"), 1);
    EXPECT_EQ(Device(bench).CardID, 5);
    EXPECT_EQ(bench.Hardware().OutputCount, 64);
    for (Integer run = 1; run <= 2; ++run) {
        bench.Start();
        EXPECT_EQ(bench.DriverMissing("QLIB"), 1 + run);
        EXPECT_EQ(Device(bench).CardHandle, 0u);
        bench.Step(2);
        EXPECT_EQ(bench.IdleSteps, 0);
        bench.Stop();
    }
    EXPECT_FALSE(TQLib::Loaded());
}

// A library lacking the call reads nothing: the pins keep their levels.
TEST_F(QuancomFunctionsTest, LibraryWithoutTheReadLeavesThePins)
{
    TDriverBench bench("TQuancom_ReadDI", "QLIB32WithoutDigitalIO");
    bench.Start();
    bench.Step(2);
    for (Integer i = 0; i < 8; ++i)
        EXPECT_FALSE(InputHigh(bench, i)) << i;
    bench.Stop();
    EXPECT_TRUE(bench.Fake<TQLib>().CallsOf("QAPIExtReadDI8").empty());
}

TEST_F(QuancomFunctionsTest, ConnectionKeepsTheCardNumber)
{
    TDriverBench bench("TQuancom_WriteDA");
    Device(bench).DevNo = 11;
    QTemporaryDir folder;
    TIniFile ini(QStringToAnsi(folder.filePath("links.ini")));
    bench.Device().writeConnection(ini, "Device");
    EXPECT_EQ(ini.ReadString("Device", "Name", ""), "QLIB - Write Analogue Output");
    EXPECT_EQ(ini.ReadString("Device", "Device", ""), "000B");
    const struct {
        const char* Text;
        Integer DevNo;
    } cases[] = {{"000B", 11}, {"0000", 0}, {"000F", 15}, {"0010", 15}, {"FFFF", 15}, {"", 0}};
    for (const auto& c : cases) {
        ini.WriteString("Device", "Device", c.Text);
        TDriverBench copy("TQuancom_WriteDA");
        copy.Device().readConnection(ini, "Device");
        EXPECT_EQ(Device(copy).DevNo, c.DevNo) << c.Text;
    }
}

TEST_F(QuancomFunctionsTest, DamagedRecordIsRefused)
{
    const struct {
        const char* Class;
        Integer CardID, DevNo, Channel, Mode;
    } cases[] = {{"TQuancom_ReadDI", 256, 0, 0, 0}, {"TQuancom_ReadDI", -1, 0, 0, 0},
                 {"TQuancom_WriteDO", 0, 16, 0, 0}, {"TQuancom_WriteDA", 0, 0, 256, 0},
                 {"TQuancom_ReadAD", 0, 0, 0, 256}, {"TQuancom_SpecialFunc", 0, -1, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Class);
        TDriverBench bench(c.Class);
        Device(bench).CardID = c.CardID;
        Device(bench).DevNo = c.DevNo;
        Device(bench).Port().Channel = c.Channel;
        Device(bench).Port().Mode = c.Mode;
        const std::vector<Byte> record = bench.Record();
        TDriverBench copy(c.Class);
        EXPECT_THROW(copy.ReadRecord(record), EReadError);
    }
    // A function the row does not have is damaged too.
    TDriverBench bench("TQuancom_WriteDA");
    Device(bench).Port().FunctionIndex = 2;
    const std::vector<Byte> record = bench.Record();
    TDriverBench copy("TQuancom_WriteDA");
    EXPECT_THROW(copy.ReadRecord(record), EReadError);
}

// A record read back carries the function: the pins are rebuilt at once.
TEST_F(QuancomFunctionsTest, RecordRebuildsTheFunctionsPins)
{
    TDriverBench bench("TQuancom_WriteDO", "QLIB32");
    Choose(bench, 12, 5, 3, 17, 2);
    const std::vector<Byte> record = bench.Record();
    TDriverBench copy("TQuancom_WriteDO");
    copy.ReadRecord(record);
    EXPECT_EQ(Device(copy).Port().FunctionIndex, 3);
    EXPECT_EQ(Device(copy).Port().Pins.size(), 32u);
    EXPECT_EQ(copy.Device().getInputShortName(31), "DO32");
    EXPECT_EQ(Device(copy).CardID, 12);
    EXPECT_EQ(Device(copy).DevNo, 5);
    EXPECT_EQ(Device(copy).Port().Channel, 17);
    EXPECT_EQ(Device(copy).Port().Mode, 2);
}

} // namespace
