// The ROBO Interface on the fake "FTLib.dll", whose exchange thread fills the
// transfer area while the steps read and write it: the device list and which
// interface a start opens, the inputs and their scaling, the outputs and PWM
// levels written in every step, the library's other entry names, a missing
// library, an interface that does not open or is unplugged mid-run.
#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "drivers/vendors/VendorFamilies.h"
#include "drivers/vendors/fischertechnik/IO_RoboInterface.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "fakes/vendorlib/FakeFtLib.h"
#include "hardware/framework/DLG_PinPort.h"
#include "platform/AnsiText.h"
#include "platform/IniFile.h"
#include "support/DriverBench.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using TFtCalls = std::vector<std::string>;

// The ports in their order.
enum : Integer { Inputs1, Inputs2, Inputs3, Inputs4, Outputs1, Outputs2, Outputs3, Outputs4, Analog, Infrared, Pwm,
                 // These values index the device's Ports directly, Inputs1 being 0 and Timers 11,
                 // so they must keep the order that PortsAndPins checks through the twelve
                 // captions.
                 Timers };

// Each test builds its own bench; the second constructor argument names the fake library to bind,
// and without it the library counts as missing. The fake starts with one interface in its list, so
// entry 1 is there without an Attach. A device's Address is the row in the settings list: 0 opens
// nothing, n asks the library for its index n - 1.
class RoboInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(VendorDeviceRows()); }

    static TRoboInterface& Robo(TDriverBench& bench) { return bench.DeviceAs<TRoboInterface>(); }
    // The port is one of the values above and the pin counts from 0 within that port, so E32, the
    // last of E25..E32, is Inputs4 with pin 7.
    static TPin& PinOf(TDriverBench& bench, Integer port, Integer pin)
    {
        return *bench.Device().Ports[port]->Pins[pin];
    }
    static TFakeFtLibState& Interfaces()
    {
        TFakeFtLibState* state = FakeFtLibStateOf();
        if (!state)
            ADD_FAILURE() << "the fake library is not bound";
        // ADD_FAILURE records the failure but does not return, and the caller is still owed a
        // reference. The static object outlives the call and provides one.
        static TFakeFtLibState none;
        return state ? *state : none;
    }
    // The interface of list entry n - 1 chosen in the settings.
    static void Choose(TDriverBench& bench, Integer n)
    {
        // Row 0 of the combo is "Kein", so n is also the Address the device holds once the page is
        // left with Ok.
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) { page.Set("Gerät"_ansi, n); });
    }
    // The exchange ran twice after the call: what was set before it is in the
    // area, and what the last step wrote has reached the interface.
    static void Exchanged(TFakeRoboInterface& robo) { ASSERT_TRUE(robo.WaitCycles(2)); }
};

TEST_F(RoboInterfaceTest, PortsAndPins)
{
    TDriverBench bench("TRoboInterface", "FTLib");
    TRoboInterface& robo = Robo(bench);
    EXPECT_EQ(robo.PortName, "ROBO Interface");
    EXPECT_EQ(robo.Praefix(), "ROBO Interface-");
    EXPECT_EQ(robo.BiboName(), "fischertechnik\rROBO Interface");
    EXPECT_EQ(robo.Beschriftung(), "ROBO Interface (93293)");
    EXPECT_EQ(robo.ListAtEnd, 1);
    std::vector<AnsiString> captions;
    for (const auto& port : robo.Ports)
        captions.push_back(port->PortName);
    EXPECT_EQ(captions, (std::vector<AnsiString>{"E1..E8", "ROBO Ext.1: E9..E16", "ROBO Ext.2: E17..E24",
                                                 "ROBO Ext.3: E25..E32", "O1..O8 (M1-M4)",
                                                 "ROBO Ext.1: O9..O16 (M5-M8)", "ROBO Ext.2: O17..O24 (M9-M12)",
                                                 "ROBO Ext.3: O25..O32 (M13-M16)", "A1,A2, AY, AY, ...", "IR Control",
                                                 "PWM", "Timer"}));
    // The 32 digital outputs, then the 32 PWM levels.
    EXPECT_EQ(robo.InputCount, 64);
    EXPECT_EQ(robo.getInputShortName(0), "O1");
    EXPECT_EQ(robo.getInputShortName(31), "O32");
    EXPECT_EQ(robo.getInputShortName(32), "PW1");
    EXPECT_EQ(robo.getInputShortName(63), "PW32");
    EXPECT_EQ(PinOf(bench, Inputs4, 7).ShortName, "E32");
    // Pin i stands for the word at 0x10 + 2 * i, so pin 7 is 0x1E and pin 15 is 0x2E. The A and D
    // inputs checked here are scaled to 10 by default, while the others keep the raw maximum of
    // 1023.
    const struct {
        Integer Pin;
        const char* Description;
        const char* ShortName;
        Extended Max;
    } analog[] = {{0, "AX (0x10)", "AX", 1023},         {2, "A1 (0x14)", "A1", 10},   {7, "D2 (0x1E)", "D2", 10},
                  {8, "AX (Ext1) (0x20)", "AXE1", 1023}, {11, "DS1 (0x26)", "DS1", 1023},
                  {15, "Res3 (0x2E)", "Res3", 1023}};
    // This has to be an ASSERT: the loop below indexes pins up to 15 and must not run on a shorter
    // list.
    ASSERT_EQ(robo.Ports[Analog]->Pins.size(), 16u);
    for (const auto& a : analog) {
        const TPin& pin = PinOf(bench, Analog, a.Pin);
        EXPECT_EQ(pin.Description, a.Description);
        EXPECT_EQ(pin.ShortName, a.ShortName);
        EXPECT_EQ(pin.Max, a.Max) << a.Description;
        EXPECT_TRUE(pin.Configurable);
        EXPECT_EQ(pin.RawMax, 1023);
    }
    // A digital input has no range to set, unlike the analogue pins checked above.
    EXPECT_FALSE(PinOf(bench, Inputs1, 0).Configurable);
    EXPECT_EQ(PinOf(bench, Infrared, 4).ShortName, "C");
    EXPECT_EQ(PinOf(bench, Timers, 5).Description, "Timer 1min inc.");
    EXPECT_EQ(PinOf(bench, Timers, 5).ShortName, "1m");
    EXPECT_TRUE(bench.Boxes().empty());
}

// The first half reads the settings row in each language; the second half follows the library
// calls of a whole run on the second interface, which proves that the chosen row and not simply
// the first device is opened.
TEST_F(RoboInterfaceTest, DeviceListInThreeLanguagesAndTheChosenInterfaceOpens)
{
    const struct {
        Integer Language;
        AnsiString Device;
        const char* None;
    } languages[] = {{0, "Gerät"_ansi, "Kein"}, {1, "Device", "None"}, {2, "Appareil", "Aucun"}};
    for (const auto& l : languages) {
        SCOPED_TRACE(l.Language);
        // The language is global and is set before the bench is built, so that the device and its
        // settings row come up in it.
        LanguageIndex = l.Language;
        TDriverBench bench("TRoboInterface", "FTLib");
        // This adds a second interface to the one the fake already has, giving three rows with the
        // "none" entry in front.
        Interfaces().Attach("ROBO Interface SN:2002");
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) { page.Set(l.Device, 2); });
        ASSERT_FALSE(bench.LastRows.empty());
        EXPECT_EQ(bench.LastRows[0].Caption, l.Device);
        EXPECT_EQ(bench.LastRows[0].Kind, TSettingsRow::TKind::Combo);
        EXPECT_EQ(bench.LastRows[0].Items, (std::vector<AnsiString>{l.None, "Interface #1-ROBO Interface SN:1001",
                                                                    "Interface #2-ROBO Interface SN:2002"}));
        EXPECT_EQ(bench.Device().Address, 2);
    }
    // Choose looks for the row by its German caption, so the language has to be German again
    // before the second half. The tests that follow rely on it as well.
    LanguageIndex = 0;
    TDriverBench bench("TRoboInterface", "FTLib");
    Interfaces().Attach("ROBO Interface SN:2002");
    Choose(bench, 2);
    TFakeVendorState& fake = bench.Fake<TFtLib>();
    // The settings page has called the library too; clearing here leaves only the calls of the
    // start to be compared.
    fake.Calls.clear();
    bench.Start();
    EXPECT_TRUE(bench.Device().Running);
    // The fake numbers its handles in list order, so row 2, library index 1, has the handle after
    // the first.
    const std::string handle = std::to_string(TFakeRoboInterface::FirstHandle + 1);
    // The whole sequence is compared, so its order counts: the list is initialised before a handle
    // is asked for, the sensor mode is set on the open device before the transfer starts, and the
    // area's address is fetched last.
    EXPECT_EQ(fake.Calls, (TFtCalls{"InitFtLib()", "InitFtUsbDeviceList()", "GetFtUsbDeviceHandle(1)",
                                    "OpenFtUsbDevice(" + handle + ")",
                                    "SetFtDistanceSensorMode(" + handle + ",1,20,20,500,500,2,2)",
                                    "StartFtTransferArea(" + handle + ",null)",
                                    "GetFtTransferAreaAddress(" + handle + ")"}));
    EXPECT_TRUE(Interfaces().Interfaces[1]->Exchanging());
    EXPECT_FALSE(Interfaces().Interfaces[0]->Open);
    fake.Calls.clear();
    bench.Step(3);
    // A step works on the transfer area in memory and makes no library call; only start and stop
    // do.
    EXPECT_TRUE(fake.Calls.empty());
    bench.Stop();
    // The exchange is stopped before the device is closed, so that it no longer runs on a closed
    // handle.
    EXPECT_EQ(fake.Calls, (TFtCalls{"StopFtTransferArea(" + handle + ")", "CloseFtDevice(" + handle + ")"}));
    EXPECT_FALSE(Interfaces().Interfaces[1]->Open);
    // Each run opens it again.
    fake.Calls.clear();
    bench.Start();
    EXPECT_EQ(fake.CallsOf("OpenFtUsbDevice"), (TFtCalls{"OpenFtUsbDevice(" + handle + ")"}));
    bench.Stop();
    EXPECT_TRUE(bench.Boxes().empty());
}

// "Kein" opens nothing, nor does an entry the list does not have; the run
// goes on without the interface and without a word.
TEST_F(RoboInterfaceTest, NoInterfaceChosenOrNoneThereStaysDisconnected)
{
    // Address 0 ends after the list is initialised. Address 3 asks for index 2, gets handle 0 and
    // still tries to open it, so a missing entry shows up as a failed open. Address 0x101 asks for
    // index 0, just as address 1 does: its low byte is 1, and 1 - 1 = 0.
    const struct {
        Integer Address;
        TFtCalls Calls;
    } cases[] = {
        {0, {"InitFtLib()", "InitFtUsbDeviceList()"}},
        {3, {"InitFtLib()", "InitFtUsbDeviceList()", "GetFtUsbDeviceHandle(2)", "OpenFtUsbDevice(0)"}},
        {0x101, {"InitFtLib()", "InitFtUsbDeviceList()", "GetFtUsbDeviceHandle(0)",
                 "OpenFtUsbDevice(" + std::to_string(TFakeRoboInterface::FirstHandle) + ")"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Address);
        TDriverBench bench("TRoboInterface", "FTLib");
        bench.Device().Address = c.Address;
        // The one interface refuses, as a busy one does.
        bench.Script<TFtLib>("OpenFtUsbDevice", {1});
        // A value no exchange has delivered: if a step without an interface touched the inputs,
        // the 5.0 would not survive to the check after the stop.
        PinOf(bench, Inputs1, 0).Value = 5.0L;
        bench.SetInput(0, true);
        bench.Start();
        EXPECT_FALSE(Robo(bench).Connected);
        EXPECT_FALSE(bench.Device().Running);
        bench.Step(3);
        bench.Stop();
        // Compared after the stop, so this also shows that an interface which never opened is
        // neither stopped nor closed.
        EXPECT_EQ(bench.Fake<TFtLib>().Calls, c.Calls);
        EXPECT_EQ(PinOf(bench, Inputs1, 0).Value, 5.0L);
        EXPECT_FALSE(Interfaces().Interfaces[0]->Exchanging());
        EXPECT_TRUE(bench.Boxes().empty());
    }
}

TEST_F(RoboInterfaceTest, InputsFromTheAreaTheExchangeFills)
{
    TDriverBench bench("TRoboInterface", "FTLib");
    Choose(bench, 1);
    TFakeRoboInterface& robo = *Interfaces().Interfaces[0];
    // Bit b of byte n is input E(8 * n + b + 1). 0x05 has bits 0 and 2 set, hence E1 and E3; 0x80
    // in byte 3 is bit 7, and 8 * 3 + 7 + 1 gives E32.
    robo.SetInput(0x00, 0x05);        // E1, E3
    robo.SetInput(0x03, 0x80);        // E32
    robo.SetInput(0x0E, 0x3F);        // T0..T3 and C; bit 5 is none of them
    robo.SetInputWord(0x10, 1023);    // AX
    robo.SetInputWord(0x12, 512);     // AY
    robo.SetInputWord(0x14, 1023);    // A1
    // 0x0100 is 256, which scales to 10 * 256 / 1023, about 2.5. Reading the low byte alone would
    // give 0.
    robo.SetInputWord(0x1C, 0x0100);  // D1: the high byte counts
    robo.SetInputWord(0x2E, 0);       // Res3
    bench.Start();
    // The step reads only what is already in the area, so the exchange has to have carried the
    // inputs there first.
    Exchanged(robo);
    bench.Step();
    const struct {
        Integer Port;
        Integer Pin;
        Extended Value;
    } expected[] = {{Inputs1, 0, 5.0L},  {Inputs1, 1, 0.0L},  {Inputs1, 2, 5.0L}, {Inputs4, 7, 5.0L},
                    {Inputs4, 6, 0.0L},  {Infrared, 0, 5.0L}, {Infrared, 4, 5.0L}, {Analog, 0, 1023.0L},
                    {Analog, 1, 512.0L}, {Analog, 2, 10.0L},  {Analog, 6, 10.0L * 256 / 1023},
                    {Analog, 15, 0.0L}};
    // Compared with a tolerance because D1's value is a fraction that need not come out identical
    // in every calculation.
    for (const auto& e : expected)
        EXPECT_NEAR(double(PinOf(bench, e.Port, e.Pin).Value), double(e.Value), 1e-9)
            << PinOf(bench, e.Port, e.Pin).ShortName;
    // Inputs that change while the run goes on arrive with a later exchange.
    robo.SetInput(0x00, 0x02);
    Exchanged(robo);
    bench.Step();
    EXPECT_EQ(PinOf(bench, Inputs1, 0).Value, 0.0L);
    EXPECT_EQ(PinOf(bench, Inputs1, 1).Value, 5.0L);
    bench.Stop();
    EXPECT_TRUE(bench.Boxes().empty());
}

// A1 reads its range: 0..10 at first, 0..5 once the pin editor changed it.
TEST_F(RoboInterfaceTest, AnalogueRangeFromThePinEditor)
{
    // The range is changed the way a user does it, through the pin editor inside the settings
    // page, and then checked in a run: the raw maximum 1023 must now read as 5 instead of 10.
    TDriverBench bench("TRoboInterface", "FTLib");
    bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
        page.Set("Gerät"_ansi, 1);
        TPinEdit& editor = *PinPortDlg().PinEdit;
        editor.ShowPin(&PinOf(bench, Analog, 2));
        // The dialog is modal, so the click on the configure button does not return until it is
        // closed. The hook therefore has to exist before that click; it fills in the range and
        // presses OK from inside the dialog.
        TFormHook hook({[&](TModalForm& form) {
            auto& dialog = static_cast<TDefault_Dlg&>(form);
            auto* range = dialog.findChild<TRangePropEditor*>();
            ASSERT_NE(range, nullptr);
            range->ToEdit->setText("5");
            QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
        }});
        QTest::mouseClick(editor.KonfigBtn, Qt::LeftButton);
        EXPECT_EQ(hook.Shown(), std::vector<AnsiString>{"A1 (0x14)"});
    });
    EXPECT_EQ(PinOf(bench, Analog, 2).Max, 5.0L);
    TFakeRoboInterface& robo = *Interfaces().Interfaces[0];
    robo.SetInputWord(0x14, 1023);
    bench.Start();
    Exchanged(robo);
    bench.Step();
    EXPECT_EQ(PinOf(bench, Analog, 2).Value, 5.0L);
    bench.Stop();
}

TEST_F(RoboInterfaceTest, PwmLevels)
{
    // Percent becomes a level from 0 to 7 by value * 7 / 100, limited at both ends. Halves go to
    // the even neighbour: 50 gives 3.5 and level 4, 50/7 gives 0.5 and level 0, 150/7 gives 1.5
    // and level 2, 250/7 gives 2.5 and also level 2. NaN has to end at 0, which leaves the output
    // without power, and infinity at 7.
    const struct {
        Extended Value;
        Byte Level;
    } cases[] = {{50, 4},   {100, 7}, {-3, 0}, {150, 7}, {0, 0},
                 {50.0L / 7, 0}, {150.0L / 7, 2}, {250.0L / 7, 2},
                 {std::numeric_limits<Extended>::quiet_NaN(), 0}, {std::numeric_limits<Extended>::infinity(), 7}};
    for (const auto& c : cases)
        EXPECT_EQ(RoboPwmLevel(c.Value), c.Level) << double(c.Value);
}

// Every step writes every output byte and PWM level, also when nothing
// changed: a byte changed in the area meanwhile is put right by the next step.
TEST_F(RoboInterfaceTest, OutputsAndPwmLevelsWrittenInEveryStep)
{
    TDriverBench bench("TRoboInterface", "FTLib");
    Choose(bench, 1);
    TFakeRoboInterface& robo = *Interfaces().Interfaces[0];
    // Output index i is bit i % 8 of the byte at 0x40 + i / 8. Index 9 is thus bit 1 of 0x41, read
    // back as 0x02, and index 31 is bit 7 of 0x43, read back as 0x80.
    bench.SetInput(0, true);    // O1
    bench.SetInput(9, true);    // O10
    bench.SetInput(31, true);   // O32
    // The levels sit behind the 32 digital inputs of the device, so input 32 + i drives the byte
    // at 0x50 + i. The last one, 0x6F, was not set and must be 0.
    const Extended levels[] = {50, 100, -3, 150};
    for (Integer i = 0; i < 4; ++i)
        bench.SetInputValue(32 + i, levels[i]);
    bench.Start();
    bench.Step();
    // Here the wait follows the step, the reverse of the input tests: the step writes the area and
    // the exchange then carries it to the interface.
    Exchanged(robo);
    const struct {
        std::size_t Offset;
        Byte Value;
    } expected[] = {{0x40, 0x01}, {0x41, 0x02}, {0x42, 0x00}, {0x43, 0x80}, {0x50, 4},
                    {0x51, 7},    {0x52, 0},    {0x53, 7},    {0x54, 0},    {0x6F, 0}};
    for (const auto& e : expected)
        EXPECT_EQ(robo.Output(e.Offset), e.Value) << e.Offset;
    // A second view of the same memory the device writes to, used to spoil two bytes behind its
    // back.
    const TFtTransferArea area(robo.Area.data());
    area.Write(0x40, 0);
    area.Write(0x51, 0);
    bench.Step();
    // Read straight from the area, so no exchange has to be waited for. The inputs have not
    // changed since the first step; a device that wrote only on changes would leave both bytes at
    // 0.
    EXPECT_EQ(area.Read(0x40), 0x01);
    EXPECT_EQ(area.Read(0x51), 7);
    bench.Stop();
    EXPECT_TRUE(bench.Boxes().empty());
}

// The interface counts its timers in the area on its own; the steps read
// them as plain counts while the exchange keeps writing.
TEST_F(RoboInterfaceTest, TimersCountWhileTheStepsRead)
{
    TDriverBench bench("TRoboInterface", "FTLib");
    Choose(bench, 1);
    TFakeRoboInterface& robo = *Interfaces().Interfaces[0];
    bench.Start();
    // The fake advances its timers as it exchanges; these cycles make sure there is something to
    // count before the steps begin.
    ASSERT_TRUE(robo.WaitCycles(25));
    Extended last = 0;
    for (Integer i = 0; i < 300; ++i) {
        bench.Step();
        const Extended count = PinOf(bench, Timers, 0).Value;
        // Not a strict increase: two steps may fall between two exchanges and read the same count,
        // but a count must not go back.
        EXPECT_GE(count, last);
        last = count;
    }
    EXPECT_GE(last, 25.0L);
    // The second timer is slower than the first, so after the same cycles only a much smaller
    // count can be demanded of it.
    EXPECT_GE(PinOf(bench, Timers, 1).Value, 2.0L);
    bench.Stop();
}

// A library with the other names of the count and the distance-sensor call.
TEST_F(RoboInterfaceTest, LibraryWithTheOtherEntryNames)
{
    TDriverBench bench("TRoboInterface", "FTLibOtherNames");
    // Entries the library does not export under these names stay null; the calls must then go out
    // under the other names, with the same arguments.
    EXPECT_EQ(TFtLib::Entries().GetAnzFtUsbDevice, nullptr);
    EXPECT_EQ(TFtLib::Entries().SetFtDistanceSensorMode, nullptr);
    Choose(bench, 1);
    // "Kein" and the one interface: the count arrived although the usual entry is null.
    EXPECT_EQ(bench.LastRows[0].Items.size(), 2u);
    TFakeVendorState& fake = bench.Fake<TFtLib>();
    EXPECT_EQ(fake.CallsOf("GetNumFtUsbDevice"), (TFtCalls{"GetNumFtUsbDevice()"}));
    bench.Start();
    const std::string handle = std::to_string(TFakeRoboInterface::FirstHandle);
    EXPECT_EQ(fake.CallsOf("SetDistanceSensorMode"),
              (TFtCalls{"SetDistanceSensorMode(" + handle + ",1,20,20,500,500,2,2)"}));
    EXPECT_TRUE(bench.Device().Running);
    bench.Stop();
}

// The list's count is the library's: never more rows than addresses.
TEST_F(RoboInterfaceTest, DeviceListKeepsToTheAddresses)
{
    TDriverBench bench("TRoboInterface", "FTLib");
    // The scripted count is far above what the list may hold. It is cut to 256 rows, "Kein" and
    // 255 interfaces, so that every row number fits in one byte.
    bench.Script<TFtLib>("GetAnzFtUsbDevice", {100000});
    // The address is compared whole here. Its low byte is 44, which would be an existing row, so
    // taking only that byte would show a wrong choice.
    bench.Device().Address = 300;
    bench.Settings(TDriverBench::Cancel);
    ASSERT_FALSE(bench.LastRows.empty());
    EXPECT_EQ(bench.LastRows[0].Items.size(), 256u);
    // The fake has no second interface, so the row stands with an empty name behind the dash.
    EXPECT_EQ(bench.LastRows[0].Items[2], "Interface #2-");
    // An address beyond the list shows "Kein".
    EXPECT_EQ(bench.LastRows[0].Value, 0);
}

TEST_F(RoboInterfaceTest, MissingLibraryWarnsAtSettingsAndEveryStartAndTheRunGoesOn)
{
    TDriverBench bench("TRoboInterface");
    EXPECT_EQ(bench.Settings(TDriverBench::Ok), 2);
    EXPECT_TRUE(bench.LastRows.empty());
    EXPECT_EQ(bench.DriverMissing("ROBO Interface"), 1);
    // Set directly, because without the library the settings page offers no row to choose from.
    bench.Device().Address = 1;
    for (Integer run = 1; run <= 2; ++run) {
        bench.Start();
        // One warning came from the settings page and each start adds one, giving 2 and then 3.
        EXPECT_EQ(bench.DriverMissing("ROBO Interface"), 1 + run);
        EXPECT_FALSE(bench.Device().Running);
        bench.Step(3);
        bench.Stop();
    }
    // The three warnings are all there is: steps and stops without the library open no box.
    EXPECT_EQ(bench.Boxes().size(), 3u);
    EXPECT_FALSE(TFtLib::Loaded());
}

// Unplugged mid-run: the area keeps what the interface sent last, the steps
// go on, the stop's failed calls change nothing and the next start stays
// without it, silently.
TEST_F(RoboInterfaceTest, UnpluggedMidRun)
{
    TDriverBench bench("TRoboInterface", "FTLib");
    Choose(bench, 1);
    TFakeRoboInterface& robo = *Interfaces().Interfaces[0];
    robo.SetInput(0x00, 0x01);
    bench.SetInput(1, true);
    bench.Start();
    Exchanged(robo);
    bench.Step();
    EXPECT_EQ(PinOf(bench, Inputs1, 0).Value, 5.0L);
    // The order matters: unplugged first, so that the cleared input set next can no longer reach
    // the area and the steps keep reading E1 as on.
    robo.Unplugged = true;
    robo.SetInput(0x00, 0x00);
    bench.Step(20);
    EXPECT_EQ(PinOf(bench, Inputs1, 0).Value, 5.0L);
    TFakeVendorState& fake = bench.Fake<TFtLib>();
    fake.Calls.clear();
    bench.Stop();
    const std::string handle = std::to_string(TFakeRoboInterface::FirstHandle);
    // Both calls are still made on the unplugged device, and the failure of the first does not
    // hold back the second.
    EXPECT_EQ(fake.Calls, (TFtCalls{"StopFtTransferArea(" + handle + ")", "CloseFtDevice(" + handle + ")"}));
    EXPECT_FALSE(robo.Exchanging());
    fake.Calls.clear();
    bench.Start();
    EXPECT_FALSE(Robo(bench).Connected);
    bench.Step(3);
    bench.Stop();
    // The open fails, so no transfer is started and the stop has nothing to undo.
    EXPECT_EQ(fake.Calls, (TFtCalls{"InitFtLib()", "InitFtUsbDeviceList()", "GetFtUsbDeviceHandle(0)",
                                    "OpenFtUsbDevice(" + handle + ")"}));
    EXPECT_EQ(PinOf(bench, Inputs1, 0).Value, 5.0L);
    EXPECT_TRUE(bench.Boxes().empty());
}

// A library that gives no area: the interface is stopped and closed again and
// the run goes on without it.
TEST_F(RoboInterfaceTest, NoTransferAreaClosesTheInterfaceAgain)
{
    TDriverBench bench("TRoboInterface", "FTLib");
    Choose(bench, 1);
    // Address 0 means no area. It comes only after the device was opened and its transfer started,
    // so the start has to take both back itself.
    bench.Script<TFtLib>("GetFtTransferAreaAddress", {0});
    bench.SetInput(0, true);
    bench.Start();
    EXPECT_FALSE(Robo(bench).Connected);
    EXPECT_FALSE(bench.Device().Running);
    const std::string handle = std::to_string(TFakeRoboInterface::FirstHandle);
    TFakeVendorState& fake = bench.Fake<TFtLib>();
    EXPECT_EQ(fake.CallsOf("CloseFtDevice"), (TFtCalls{"CloseFtDevice(" + handle + ")"}));
    fake.Calls.clear();
    bench.Step(3);
    bench.Stop();
    // The start has already closed the interface; a stop that called the library again would close
    // the same handle twice.
    EXPECT_TRUE(fake.Calls.empty());
    EXPECT_FALSE(Interfaces().Interfaces[0]->Exchanging());
    EXPECT_TRUE(bench.Boxes().empty());
}

TEST_F(RoboInterfaceTest, DeviceFreedWhileRunningClosesItsInterface)
{
    TDriverBench bench("TRoboInterface", "FTLib");
    {
        // A device of its own beside the bench, which supplies the bound library. It leaves the
        // scope without SimStop, so the close that follows can only come from its destruction.
        TRoboInterface robo;
        robo.Address = 1;
        robo.SimStart();
        ASSERT_TRUE(robo.Connected);
        EXPECT_TRUE(Interfaces().Interfaces[0]->Exchanging());
    }
    const std::string handle = std::to_string(TFakeRoboInterface::FirstHandle);
    EXPECT_EQ(bench.Fake<TFtLib>().CallsOf("CloseFtDevice"), (TFtCalls{"CloseFtDevice(" + handle + ")"}));
    EXPECT_FALSE(Interfaces().Interfaces[0]->Exchanging());
}

TEST_F(RoboInterfaceTest, RecordAndConnectionEntry)
{
    TDriverBench bench("TRoboInterface", "FTLib");
    Choose(bench, 1);
    // A range changed in the pin editor is kept.
    PinOf(bench, Analog, 2).Max = 5;
    // The pin list is built again after the change, and the new range has to survive that as well
    // as the record.
    bench.Device().BuildPinList();
    EXPECT_TRUE(bench.RecordReadsBack());
    // The page switches to "Kein" and is cancelled, which must bring back the interface chosen
    // before.
    EXPECT_TRUE(bench.CancelRestores([](TSettingsPage& page) { page.Set("Gerät"_ansi, 0); }));
    QTemporaryDir folder;
    TIniFile ini(QStringToAnsi(folder.filePath("links.ini")));
    bench.Device().writeConnection(ini, "1");
    EXPECT_EQ(ini.ReadString("1", "Name", ""), "ROBO Interface");
    EXPECT_EQ(ini.ReadString("1", "Device", ""), "0001");
    // The file has no section "2", which gives address 0. That also clears the device, so the 1
    // read next can only come from the file.
    bench.Device().readConnection(ini, "2");
    EXPECT_EQ(bench.Device().Address, 0);
    bench.Device().readConnection(ini, "1");
    EXPECT_EQ(bench.Device().Address, 1);
}

} // namespace
