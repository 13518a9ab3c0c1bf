// BMC's LIBADX control on its fake: one control per exact device name shared
// by every device of that name in any order of start, stop and deletion; the
// generic device's seven functions with their countdown, change detection and
// failed transfers; the iM-AD25a's scan and lines.
#include "drivers/vendors/DaqFamilies.h"
#include "drivers/vendors/bmc/IO_BMC_LIBADX.h"
#include "drivers/vendors/bmc/IO_iMAD25.h"
#include "drivers/vendors/bmc/LIBADX.h"
#include "engine/AnsiLiteral.h"
#include "platform/AnsiText.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/Stream.h"
#include "platform/VendorLibraries.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using TCalls = std::vector<std::string>;

class LibadxTest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(DaqDeviceRows()); }

    // The fake control's log; valid once a control was created.
    static TFakeControlState& Fake() { return TDriverBench::Control(TLIBADX::ClassId); }
    static void Script(const std::string& name, std::initializer_list<std::optional<TOleValue>> replies)
    {
        auto& queue = Fake().Replies[name];
        queue.insert(queue.end(), replies.begin(), replies.end());
    }
    // The transfer calls of the log (no open or close).
    static TCalls Transfers()
    {
        TCalls calls;
        for (const std::string& call : Fake().Calls)
            if (call.rfind("Open", 0) != 0 && call.rfind("Close", 0) != 0)
                calls.push_back(call);
        return calls;
    }
    static TBMC_LIBADX& Generic(TDriverBench& bench) { return bench.DeviceAs<TBMC_LIBADX>(); }
    static TBMC_AD25A& AD25A(TDriverBench& bench) { return bench.DeviceAs<TBMC_AD25A>(); }
    static std::unique_ptr<TIOInterface> MakeDevice(const char* className)
    {
        return std::unique_ptr<TIOInterface>(dynamic_cast<TIOInterface*>(CreateObjectByName(className)));
    }
};

// ---- The shared controls

TEST_F(LibadxTest, OneControlPerExactNameOpenedOnceAndClosedByTheLastHolder)
{
    TDriverBench bench("TBMC_LIBADX", "Libadx");
    Generic(bench).DeviceName = "usbbase";
    auto second = MakeDevice("TBMC_LIBADX");
    static_cast<TBMC_LIBADX&>(*second).DeviceName = "usbbase";
    auto otherCase = MakeDevice("TBMC_LIBADX");
    static_cast<TBMC_LIBADX&>(*otherCase).DeviceName = "USBBASE";

    bench.Start();
    TFakeControlState& fake = Fake();
    // The manager opens it, the generic device once more on its own.
    EXPECT_EQ(fake.Calls, (TCalls{"Open(usbbase)", "Open(usbbase)"}));
    second->SimStart();
    EXPECT_EQ(fake.Created, 1);
    EXPECT_EQ(fake.CallsOf("Open"), (TCalls{"Open(usbbase)", "Open(usbbase)", "Open(usbbase)"}));
    EXPECT_EQ(Generic(bench).Control(), static_cast<TBMC_LIBADX&>(*second).Control());
    otherCase->SimStart();
    EXPECT_EQ(fake.Created, 2);
    EXPECT_NE(static_cast<TBMC_LIBADX&>(*otherCase).Control(), Generic(bench).Control());
    const auto& entries = LibadxManager().Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Name, "usbbase");
    EXPECT_EQ(entries[0].RefCount, 2);
    EXPECT_EQ(entries[1].Name, "USBBASE");
    EXPECT_EQ(entries[1].RefCount, 1);

    bench.Stop();
    EXPECT_TRUE(fake.CallsOf("Close").empty());
    EXPECT_EQ(fake.Alive, 2);
    second->SimStop();
    EXPECT_EQ(fake.CallsOf("Close"), TCalls{"Close()"});
    EXPECT_EQ(fake.Alive, 1);
    otherCase->SimStop();
    EXPECT_EQ(fake.Alive, 0);
    EXPECT_TRUE(LibadxManager().Entries().empty());
    // A name nobody holds is released without effect.
    LibadxManager().Release("usbbase");
    EXPECT_EQ(fake.CallsOf("Close").size(), 2u);
}

// Devices of one name started, stopped and deleted in every order: while any
// of them runs, all of them use the one control, opened once; the last one
// closes it and no control is left.
TEST_F(LibadxTest, SharedControlSurvivesAnyOrderOfStartStopAndDeletion)
{
    // Steps: a letter names the device, "+" starts, "-" stops, "x" deletes it.
    const char* const orders[] = {
        "a+ b+ a- b-", "a+ b+ b- a-", "a+ b+ ax bx", "a+ b+ bx a-", "a+ a- b+ b- a+ a-",
        "a+ b+ c+ b- ax c- bx", "b+ a+ bx a- cx", "a+ ax b+ bx", "c+ a+ b+ cx ax b-",
    };
    for (const char* order : orders) {
        SCOPED_TRACE(order);
        TDriverBench bench("TBMC_AD25A", "Libadx");
        std::map<char, std::unique_ptr<TIOInterface>> devices;
        for (const char name : {'a', 'b', 'c'})
            devices[name] = MakeDevice("TBMC_AD25A");
        std::map<char, bool> running;
        Integer opened = 0;
        Integer closed = 0;
        std::istringstream steps(order);
        for (std::string step; steps >> step;) {
            SCOPED_TRACE(step);
            const Integer before = Integer(std::count_if(running.begin(), running.end(), [](auto& r) { return r.second; }));
            std::unique_ptr<TIOInterface>& device = devices[step[0]];
            if (step[1] == '+') {
                device->SimStart();
                running[step[0]] = true;
            } else if (step[1] == '-') {
                device->SimStop();
                running[step[0]] = false;
            } else {
                device.reset();
                running[step[0]] = false;
            }
            const Integer holders = Integer(std::count_if(running.begin(), running.end(), [](auto& r) { return r.second; }));
            opened += before == 0 && holders == 1;
            closed += before == 1 && holders == 0;
            TFakeControlState& fake = Fake();
            EXPECT_EQ(Integer(fake.CallsOf("Open").size()), opened);
            EXPECT_EQ(Integer(fake.CallsOf("Close").size()), closed);
            EXPECT_EQ(fake.Alive, holders > 0 ? 1 : 0);
            const auto& entries = LibadxManager().Entries();
            ASSERT_EQ(entries.size(), holders > 0 ? 1u : 0u);
            if (holders == 0)
                continue;
            EXPECT_EQ(entries[0].Name, "im:0.0.0.0");
            EXPECT_EQ(entries[0].RefCount, holders);
            for (const auto& [name, on] : running)
                if (on) {
                    EXPECT_EQ(static_cast<TBMC_AD25A&>(*devices[name]).Control(), entries[0].Control.get()) << name;
                }
        }
    }
}

// A name edited during a run is taken at the next start; the stop gives back
// the control under the name it was taken with.
TEST_F(LibadxTest, NameEditedDuringARunIsReleasedAsItWasAcquired)
{
    TDriverBench bench("TBMC_LIBADX", "Libadx");
    Generic(bench).DeviceName = "first";
    auto other = MakeDevice("TBMC_LIBADX");
    static_cast<TBMC_LIBADX&>(*other).DeviceName = "second";
    other->SimStart();
    bench.Start();
    Generic(bench).DeviceName = "second";
    bench.Stop();
    const auto& entries = LibadxManager().Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Name, "second");
    EXPECT_EQ(entries[0].RefCount, 1);
    EXPECT_EQ(Fake().Alive, 1);
    bench.Start();
    EXPECT_EQ(LibadxManager().Entries()[0].RefCount, 2);
    bench.Stop();
    other->SimStop();
    EXPECT_EQ(Fake().Alive, 0);
}

// At the end the controls are closed with the vendor libraries; a device
// stopping afterwards closes nothing twice, and its control goes with it.
TEST_F(LibadxTest, ControlsAreClosedWithTheVendorLibraries)
{
    TDriverBench bench("TBMC_AD25A", "Libadx");
    bench.Start();
    TFakeControlState& fake = Fake();
    ReleaseVendorLibraries();
    EXPECT_EQ(fake.CallsOf("Close"), TCalls{"Close()"});
    EXPECT_TRUE(LibadxManager().Entries().empty());
    EXPECT_EQ(fake.Alive, 1);
    bench.Stop();
    EXPECT_EQ(FakeControlStateOf(TLIBADX::ClassId), nullptr);
}

// Without the control installed no device starts, none says a word and none
// has anything to release; a control installed later is found at the next
// start.
TEST_F(LibadxTest, ControlThatCannotBeCreatedStartsNothingAndIsFoundWhenInstalled)
{
    TDriverBench bench("TBMC_LIBADX");
    auto shared = MakeDevice("TBMC_AD25A");
    bench.SetInput(0, true);
    bench.Start();
    shared->SimStart();
    EXPECT_FALSE(bench.Device().Running);
    EXPECT_EQ(Generic(bench).Port().Control, nullptr);
    EXPECT_EQ(static_cast<TBMC_AD25A&>(*shared).Control(), nullptr);
    bench.Step(3);
    shared->MachEsJetzt();
    EXPECT_EQ(bench.IdleSteps, 0);
    EXPECT_TRUE(LibadxManager().Entries().empty());
    bench.Stop();
    shared->SimStop();
    EXPECT_TRUE(bench.Boxes().empty());
    EXPECT_EQ(bench.DriverMissing("BMC-LIBADX V4"), 0);

    SetProgramFolder(FakeLibraryFolder("Libadx"));
    bench.Start();
    EXPECT_TRUE(bench.Device().Running);
    EXPECT_EQ(Fake().CallsOf("Open"), (TCalls{"Open()", "Open()"}));
    bench.Stop();
    EXPECT_EQ(Fake().Alive, 0);
}

// ---- The generic device

TEST_F(LibadxTest, EachFunctionCallsItsDispatchIdWithIndexAndRangeOrLine)
{
    const struct {
        Integer Function;
        const char* ShortName;
        Byte Direction;
        Byte Selectable;
        std::optional<TOleValue> Reply;   // an input's reading
        TCalls Calls;                     // the first transfer with the input low or the reading
        Extended Read;
    } cases[] = {
        {0, "AIN", 0, 0, TOleValue(1.25f), {"AnalogIn[3,2]"}, 1.25L},
        {1, "AOUT", 1, 0, std::nullopt, {"AnalogOut[3,2]:=0"}, 0},
        {2, "DIN", 0, 1, TOleValue(Integer(-7)), {"DigitalIn[3]"}, -7.0L},
        {3, "DOUT", 1, 1, std::nullopt, {"DigitalOut[3]:=0"}, 0},
        {4, "DIN", 0, 1, TOleValue(true), {"DigitalInLine[3,2]"}, 5.0L},
        {5, "DOUT", 1, 1, std::nullopt, {"DigitalOutLine[3,2]:=0"}, 0},
        {6, "DIR", 1, 1, std::nullopt, {"DigitalDirection[3]:=0"}, 0},
    };
    const char* const secondWrite[] = {"", "AnalogOut[3,2]:=5", "", "DigitalOut[3]:=5", "",
                                       "DigitalOutLine[3,2]:=-1", "DigitalDirection[3]:=5"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Function);
        TDriverBench bench("TBMC_LIBADX", "Libadx");
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
            page.SetText("Open", "box 1");
            page.Set("Function", c.Function);
            page.SetText("Index", "3");
            page.SetText("Range/Line", "2");
        });
        // The pin follows the function.
        const TPin& pin = *Generic(bench).Port().Pins.at(0);
        EXPECT_EQ(pin.ShortName, c.ShortName);
        EXPECT_EQ(pin.Description, c.ShortName);
        EXPECT_EQ(pin.Direction, c.Direction);
        EXPECT_EQ(pin.ChannelMode, c.Selectable);
        EXPECT_EQ(pin.Max, 5.0L);
        const bool output = c.Direction == 1;
        EXPECT_EQ(bench.Hardware().InputCount, output ? 1 : 0);
        EXPECT_EQ(bench.Hardware().OutputCount, output ? 0 : 1);

        bench.Start();
        TFakeControlState& fake = Fake();
        bench.Watched = &fake;
        EXPECT_EQ(fake.Calls, (TCalls{"Open(box 1)", "Open(box 1)"}));
        const char* const readings[] = {"AnalogIn", "", "DigitalIn", "", "DigitalInLine"};
        if (c.Reply)
            Script(readings[c.Function], {c.Reply, c.Reply});
        bench.Step();
        EXPECT_EQ(Transfers(), c.Calls);
        if (!output) {
            EXPECT_EQ(bench.Hardware().Outputs[0].Value, c.Read);
        }
        // The device has 5 ms after a transfer; the circuit steps meanwhile.
        EXPECT_GE(bench.IdleSteps, 5);
        EXPECT_EQ(bench.Reentries, 0);
        // The next transfer is 101 steps after the first; an unchanged output
        // writes nothing.
        bench.SetInput(0, true);
        bench.Step(100);
        EXPECT_EQ(Transfers().size(), 1u);
        bench.Step();
        TCalls expected = c.Calls;
        expected.push_back(output ? secondWrite[c.Function] : c.Calls[0]);
        EXPECT_EQ(Transfers(), expected);
        bench.Step(101);
        if (!output)
            expected.push_back(c.Calls[0]);
        EXPECT_EQ(Transfers(), expected);
        bench.Stop();
        EXPECT_EQ(fake.CallsOf("Close"), TCalls{"Close()"});
    }
}

// A failed call reads 0.0 until a transfer succeeds again; an output whose
// write failed is written again.
TEST_F(LibadxTest, FailedTransferReadsZeroUntilTheNextSuccess)
{
    {
        TDriverBench bench("TBMC_LIBADX", "Libadx");
        bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set("Function", 0); });
        bench.Start();
        // A value that is no number is no reading either.
        Script("AnalogIn", {TOleValue(1.5f), std::nullopt, TOleValue(NAN), TOleValue(2.5f)});
        const Extended expected[] = {1.5L, 0.0L, 0.0L, 2.5L};
        for (const Extended value : expected) {
            bench.Step();
            EXPECT_EQ(bench.Hardware().Outputs[0].Value, value);
            bench.Step(100);
            EXPECT_EQ(bench.Hardware().Outputs[0].Value, value);
        }
        bench.Stop();
    }

    TDriverBench out("TBMC_LIBADX", "Libadx");
    out.SetInput(0, true);
    out.Start();
    Script("DigitalOut", {std::nullopt});
    out.Step(1 + 101 + 101);
    EXPECT_EQ(Transfers(), (TCalls{"DigitalOut[0]:=5", "DigitalOut[0]:=5"}));
    out.Stop();
}

// A control that throws out of a call (its box gone) is a failed call: the
// run goes on and the next transfer tries again.
TEST_F(LibadxTest, ControlThatThrowsIsAFailedTransfer)
{
    TDriverBench bench("TBMC_LIBADX", "Libadx");
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) {
        page.SetText("Open", "unplugged");
        page.Set("Function", 4);
    });
    bench.Start();
    Script("DigitalInLine", {TOleValue(true)});
    bench.Step();
    EXPECT_EQ(bench.Hardware().Outputs[0].Value, 5.0L);
    bench.Step(101 * 2);
    EXPECT_EQ(bench.Hardware().Outputs[0].Value, 0.0L);
    EXPECT_EQ(Transfers().size(), 3u);
    EXPECT_TRUE(bench.Device().Running);
    bench.Stop();
    EXPECT_TRUE(bench.Boxes().empty());
}

// A function the table does not have, from a file: a pin without a name that
// transfers nothing. A function wider than a byte is a damaged record.
TEST_F(LibadxTest, FunctionSevenOrMoreFromAFileTransfersNothing)
{
    for (const Integer type : {7, 255}) {
        SCOPED_TRACE(type);
        TDriverBench bench("TBMC_LIBADX", "Libadx");
        Generic(bench).Port().FunctionType = Byte(type);
        const std::vector<Byte> record = bench.Record();
        TDriverBench copy("TBMC_LIBADX", "Libadx");
        copy.ReadRecord(record);
        const TPin& pin = *Generic(copy).Port().Pins.at(0);
        EXPECT_EQ(Generic(copy).Port().FunctionType, type);
        EXPECT_EQ(pin.ShortName, "");
        EXPECT_EQ(pin.Description, "");
        copy.SetInput(0, true);
        copy.Start();
        copy.Step(300);
        EXPECT_TRUE(Transfers().empty());
        EXPECT_EQ(copy.IdleSteps, 0);
        copy.Stop();
    }
    for (const Integer type : {-1, 256, 0x10003}) {
        SCOPED_TRACE(type);
        TDriverBench bench("TBMC_LIBADX");
        TMemoryStream stream;
        {
            TWriter writer(stream);
            bench.Device().WritePortRecord(writer);
            for (const auto& port : bench.Device().Ports)
                port->writeToStream(stream, writer);
            writer.WriteString("box");
            writer.WriteInteger(type);
            writer.WriteInteger(0);
            writer.WriteInteger(0);
            writer.FlushBuffer();
        }
        const std::vector<Byte> record = stream.Bytes();
        EXPECT_THROW(bench.ReadRecord(record), EReadError);
    }
}

TEST_F(LibadxTest, SettingsRowsAndRecord)
{
    TDriverBench bench("TBMC_LIBADX", "Libadx");
    EXPECT_EQ(bench.Device().PortName, "BMC-LIBADX V4");
    EXPECT_EQ(bench.Device().Praefix(), "LibadX-");
    EXPECT_EQ(bench.Device().BiboName(), "BMC\rLibadX");
    EXPECT_EQ(bench.Device().Ports[0]->PortName, "LibadX");
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) {
        page.SetText("Open", "im:192.168.1.5");
        page.Set("Function", 5);
        page.SetText("Index", " -12 ");
        page.SetText("Range/Line", "+3");
    });
    ASSERT_GE(bench.LastRows.size(), 4u);
    EXPECT_EQ((std::vector<AnsiString>{bench.LastRows[0].Caption, bench.LastRows[1].Caption,
                                        bench.LastRows[2].Caption, bench.LastRows[3].Caption}),
              (std::vector<AnsiString>{"Open", "Function", "Index", "Range/Line"}));
    EXPECT_EQ(bench.LastRows[1].Items,
              (std::vector<AnsiString>{"AnalogIn [index, range]", "AnalogOut [index, range]", "DigitalIn [index]",
                                       "DigitalOut [index]", "DigitalInLine [index, line]",
                                       "DigitalOutLine [index, line]", "DigitalDirection [index]"}));
    TBMC_LIBADX& device = Generic(bench);
    EXPECT_EQ(device.DeviceName, "im:192.168.1.5");
    EXPECT_EQ(device.Port().FunctionType, 5);
    EXPECT_EQ(device.Port().ChannelIndex, -12);
    EXPECT_EQ(device.Port().RangeLine, 3);
    EXPECT_TRUE(bench.RecordReadsBack());
    TDriverBench copy("TBMC_LIBADX");
    copy.ReadRecord(bench.Record());
    EXPECT_EQ(Generic(copy).DeviceName, "im:192.168.1.5");
    EXPECT_EQ(Generic(copy).Port().RangeLine, 3);
    EXPECT_EQ(Generic(copy).Port().Pins.at(0)->ShortName, "DOUT");
    EXPECT_TRUE(bench.CancelRestores([](TSettingsPage& page) {
        page.SetText("Open", "other");
        page.Set("Function", 0);
        page.SetText("Index", "9");
    }));
}

// "Index" and "Range/Line" without a decimal integer refuse the OK: the page
// stays open to correct it, and cancelled, the function, the name and the
// other number stay as they were.
TEST_F(LibadxTest, IndexOrRangeThatIsNoNumberIsRefusedAndNothingTaken)
{
    const struct {
        const char* Index;
        const char* RangeLine;
        const char* Shown;
    } cases[] = {{"abc", "1", "abc"}, {"2", "", ""}, {"99999999999", "1", "99999999999"},
                 {"1", "1.5", "1.5"}, {"0x10", "1", "0x10"}, {"+", "1", "+"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Index + std::string("/") + c.RangeLine);
        TDriverBench bench("TBMC_LIBADX", "Libadx");
        const std::vector<Byte> before = bench.Record();
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
            page.SetText("Open", "changed");
            page.Set("Function", 0);
            page.SetText("Index", c.Index);
            page.SetText("Range/Line", c.RangeLine);
        });
        EXPECT_TRUE(bench.StayedOpen) << "taken";
        EXPECT_EQ(bench.Boxes().back(), "'" + std::string(c.Shown) + "' ist kein gültiger Integerwert"_ansi);
        EXPECT_EQ(bench.Record(), before);
        EXPECT_EQ(Generic(bench).Port().Pins.at(0)->ShortName, "DOUT");
    }
}

// ---- iM-AD25a

TEST_F(LibadxTest, AD25AScansSixteenChannelsAtTheChosenRangeUnderImAndTheAddress)
{
    const struct {
        const char* Address;   // nullptr: the default
        Integer Range;
        const char* Open;
    } cases[] = {{nullptr, 1, "Open(im:0.0.0.0)"}, {"10.1.2.3", 0, "Open(im:10.1.2.3)"}, {"10.1.2.3", 1, "Open(im:10.1.2.3)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Open + std::to_string(c.Range));
        TDriverBench bench("TBMC_AD25A", "Libadx");
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
            if (c.Address)
                page.SetText("Adresse (IP)", c.Address);
            page.Set("Bereich", c.Range);
        });
        ASSERT_GE(bench.LastRows.size(), 3u);
        EXPECT_EQ(bench.LastRows[0].Caption, "Adresse (IP)");
        EXPECT_EQ(bench.LastRows[1].Kind, TSettingsRow::TKind::Heading);
        EXPECT_EQ(bench.LastRows[2].Caption, "Bereich");
        EXPECT_EQ(bench.LastRows[2].Items, (std::vector<AnsiString>{"+/-  5.12 V", "+/- 10.24 V"}));
        bench.Start();
        TFakeControlState& fake = Fake();
        bench.Watched = &fake;
        EXPECT_EQ(fake.Calls, TCalls{c.Open});
        for (Integer k = 0; k < 16; ++k)
            Script("AnalogIn", {TOleValue(float(k) * 0.75f)});
        bench.Step();
        TCalls expected;
        for (Integer k = 1; k <= 16; ++k)
            expected.push_back("AnalogIn[" + std::to_string(k) + "," + std::to_string(c.Range) + "]");
        EXPECT_EQ(Transfers(), expected);
        // The control's values as they are, 25 ms after each channel.
        const TBTHardware& hardware = bench.Hardware();
        for (Integer k = 0; k < 16; ++k)
            EXPECT_EQ(hardware.Outputs[hardware.OutputCount - 1 - k].Value, k * 0.75L) << k;
        EXPECT_GE(bench.IdleSteps, 16 * 25);
        EXPECT_EQ(bench.Reentries, 0);
        bench.Step(100);
        EXPECT_EQ(Transfers().size(), 16u);
        bench.Stop();
    }
}

// A line high at the first step of the first run is written, a low one not
// until it goes high; a run starting as the last one ended writes nothing.
TEST_F(LibadxTest, AD25ALinesAreWrittenWhenTheyChange)
{
    TDriverBench bench("TBMC_AD25A", "Libadx");
    bench.SetInput(1, true);
    bench.Start();
    bench.Step();
    EXPECT_EQ(Fake().CallsOf("DigitalOutLine"), TCalls{"DigitalOutLine[1,1]:=-1"});
    bench.SetInput(3, true);
    bench.SetInput(1, false);
    bench.Step(101);
    EXPECT_EQ(Fake().CallsOf("DigitalOutLine"),
              (TCalls{"DigitalOutLine[1,1]:=-1", "DigitalOutLine[1,1]:=0", "DigitalOutLine[1,3]:=-1"}));
    bench.Stop();
    Fake().Clear();
    bench.Start();
    bench.Step(303);
    EXPECT_TRUE(Fake().CallsOf("DigitalOutLine").empty());
    bench.Stop();
}

TEST_F(LibadxTest, AD25AStopInMidScanEndsItAtTheNextChannel)
{
    TDriverBench bench("TBMC_AD25A", "Libadx");
    bench.Start();
    Integer waited = 0;
    bench.Device().Ports[0]->OnIdle = [&] {
        bench.Clock().AdvanceMs(1);
        if (++waited == 60)
            bench.Stop();
    };
    bench.Step();
    EXPECT_EQ(Transfers(), (TCalls{"AnalogIn[1,1]", "AnalogIn[2,1]", "AnalogIn[3,1]"}));
    EXPECT_FALSE(bench.Device().Running);
    EXPECT_EQ(Fake().Alive, 0);
}

// A control that throws (the module gone) is a failed call at the device: the
// channels keep their values, the lines are tried again, the run goes on.
TEST_F(LibadxTest, AD25AControlThatThrowsKeepsTheValuesAndTheRunGoesOn)
{
    TDriverBench bench("TBMC_AD25A", "Libadx");
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.SetText("Adresse (IP)", "unplugged"); });
    bench.SetInput(0, true);
    bench.Start();
    for (Integer k = 0; k < 16; ++k)
        Script("AnalogIn", {TOleValue(float(k + 1))});
    Script("DigitalOutLine", {std::nullopt});
    bench.Step();
    bench.Step(101);
    const TBTHardware& hardware = bench.Hardware();
    for (Integer k = 0; k < 16; ++k)
        EXPECT_EQ(hardware.Outputs[hardware.OutputCount - 1 - k].Value, k + 1.0L) << k;
    EXPECT_EQ(Fake().CallsOf("AnalogIn").size(), 32u);
    EXPECT_EQ(Fake().CallsOf("DigitalOutLine").size(), 2u);
    EXPECT_TRUE(bench.Device().Running);
    bench.Stop();
    EXPECT_TRUE(bench.Boxes().empty());
}

TEST_F(LibadxTest, AD25ARecordAndARangeItDoesNotHave)
{
    TDriverBench bench("TBMC_AD25A", "Libadx");
    EXPECT_EQ(bench.Device().PortName, "BMC iM-AD25a");
    EXPECT_EQ(bench.Device().Praefix(), "iM-");
    EXPECT_EQ(bench.Device().BiboName(), "BMC\riM-AD25a");
    EXPECT_EQ(bench.Device().ListAtEnd, 1);
    EXPECT_EQ(bench.Hardware().InputCount, 4);
    EXPECT_EQ(bench.Hardware().OutputCount, 16);
    EXPECT_EQ(bench.Device().getOutputShortName(15), "An16");
    EXPECT_EQ(bench.Device().getInputShortName(3), "D4");
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) {
        page.SetText("Adresse (IP)", "192.168.0.99");
        page.Set("Bereich", 0);
    });
    EXPECT_TRUE(bench.RecordReadsBack());
    TDriverBench copy("TBMC_AD25A");
    copy.ReadRecord(bench.Record());
    EXPECT_EQ(AD25A(copy).IPAddress, "192.168.0.99");
    EXPECT_EQ(AD25A(copy).AInPort().RangeIndex, 0);
    for (const Integer range : {-1, 2, 1000}) {
        AD25A(bench).AInPort().RangeIndex = range;
        const std::vector<Byte> record = bench.Record();
        EXPECT_THROW(copy.ReadRecord(record), EReadError) << range;
    }
}

// The connection entry: the name and the device name or address under
// "ADDRESS"; a missing entry gives the empty name or "0.0.0.0".
TEST_F(LibadxTest, ConnectionEntryIsNameAndAddress)
{
    QTemporaryDir folder;
    TIniFile ini(QStringToAnsi(folder.filePath("links.ini")));
    const struct {
        const char* Class;
        const char* Name;
        const char* Default;
    } cases[] = {{"TBMC_LIBADX", "BMC-LIBADX V4", ""}, {"TBMC_AD25A", "BMC iM-AD25a", "0.0.0.0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Class);
        TDriverBench bench(c.Class);
        ini.WriteString("1", "ADDRESS", "im:10.0.0.1");
        bench.Device().readConnection(ini, "1");
        bench.Device().writeConnection(ini, "2");
        EXPECT_EQ(ini.ReadString("2", "Name", ""), c.Name);
        EXPECT_EQ(ini.ReadString("2", "ADDRESS", ""), "im:10.0.0.1");
        ini.EraseSection("1");
        bench.Device().readConnection(ini, "1");
        bench.Device().writeConnection(ini, "2");
        EXPECT_EQ(ini.ReadString("2", "ADDRESS", "none"), c.Default);
    }
}

} // namespace
