// The PMD USB boxes on the fake "cbw32.dll": the models' ports and texts, the
// PMD-1008's modes switched in the open settings, its ranges, transfer order
// and one-at-a-time transfer, digital ports written on change, the counter
// reset, the PMD-1208's library conversions, the PMD-1608FS's line
// directions and ranges, the PMD-1024's port C, the library missing, and
// calls that fail or answer values no pin can take.
#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "drivers/vendors/DaqFamilies.h"
#include "drivers/vendors/meilhaus/DLL_UniLab.h"
#include "drivers/vendors/meilhaus/IO_PMD.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "platform/AnsiText.h"
#include "platform/IniFile.h"
#include "support/DriverBench.h"

#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using TCalls = std::vector<std::string>;

const AnsiString BoardRow = AnsiString("Gerät"_ansi) + " (InstaCal Bd#)";

class PMDTest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(DaqDeviceRows()); }

    static TPMD1008& Box(TDriverBench& bench) { return bench.DeviceAs<TPMD1008>(); }
    static TFakeVendorState& Fake(TDriverBench& bench) { return bench.Fake<TUniLab>(); }
    // The calls logged since the last look, and the log emptied.
    static TCalls Take(TDriverBench& bench)
    {
        TCalls calls = Fake(bench).Calls;
        Fake(bench).Calls.clear();
        return calls;
    }
    static TCalls Only(const TCalls& calls, const std::string& entry)
    {
        TCalls found;
        std::copy_if(calls.begin(), calls.end(), std::back_inserter(found),
                     [&](const std::string& call) { return call.starts_with(entry + "("); });
        return found;
    }
    // The component input that feeds the channel (port p, pin i).
    static TPin& PinOf(TDriverBench& bench, TPMDPortKind kind, Integer i)
    {
        return *Box(bench).PortOf(kind)->Pins[std::size_t(i)];
    }
    // The range dialog of a channel answered with the choice (OK).
    static void ChooseInPinDialog(TDriverBench& bench, TPin& channel, Integer choice)
    {
        TFormHook hook({[&](TModalForm& form) {
            auto* combo = static_cast<TDefault_Dlg&>(form).Props->findChild<QComboBox*>();
            ASSERT_NE(combo, nullptr);
            combo->setCurrentIndex(choice);
            static_cast<TDefault_Dlg&>(form).OKBtn->click();
        }});
        Box(bench).EditPin(channel);
    }
};

// Every model's ports, channels and texts; the PMD-1408FS is the PMD-1208FS
// under other names.
TEST_F(PMDTest, ModelsPortsAndTexts)
{
    const struct {
        const char* Class;
        const char* Name;
        const char* Praefix[2];   // German, English
        Integer Help;
        std::vector<Integer> Pins;   // per port
        Integer Inputs;              // the component's inputs (the box's outputs)
        std::vector<const char*> Rows;
    } cases[] = {
        {"TPMD1008", "PMD-1008", {"PMD", "mLb"}, 18832, {8, 2, 4, 4, 4, 8, 8, 8, 1, 1}, 11,
         {"Digital", "Port A", "Port B", "Port C", "Analog", "Modus"}},
        {"TPMD1208LS", "PMD-1208LS", {"1208LS-", "1208LS-"}, 35500, {8, 2, 8, 8, 1, 1}, 3,
         {"Digital", "Port A", "Port B", "Analog", "Modus"}},
        {"TPMD1208FS", "PMD-1208FS", {"1208FS-", "1208FS-"}, 35500, {8, 2, 8, 8, 1, 1}, 3,
         {"Digital", "Port A", "Port B", "Analog", "Modus"}},
        {"TPMD1408FS", "PMD-1408FS", {"1408FS-", "1408FS-"}, 35500, {8, 2, 8, 8, 1, 1}, 3,
         {"Digital", "Port A", "Port B", "Analog", "Modus"}},
        {"TPMD1608", "PMD-1608FS", {"1608FS-", "1608FS-"}, 35500, {8, 1, 1, 8}, 1, {}},
        {"TPMD1024", "PMD-1024", {"1024-", "1024-"}, 35500, {8, 8, 8, 1, 1}, 1,
         {"Digital", "Port A", "Port B", "Port C"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Class);
        TDriverBench bench(c.Class, "cbw32");
        TIOInterface& device = bench.Device();
        EXPECT_EQ(device.PortName, c.Name);
        EXPECT_EQ(device.Praefix(), c.Praefix[0]);
        EXPECT_EQ(device.BiboName(), std::string("Meilhaus\r") + c.Name);
        EXPECT_EQ(device.Beschriftung(), c.Name);
        EXPECT_EQ(device.HelpContext, c.Help);
        ASSERT_EQ(device.Ports.size(), c.Pins.size());
        for (std::size_t p = 0; p < c.Pins.size(); ++p)
            EXPECT_EQ(Integer(device.Ports[p]->Pins.size()), c.Pins[p]) << p;
        EXPECT_EQ(device.InputCount, c.Inputs);
        bench.Settings(TDriverBench::Cancel);
        std::vector<AnsiString> captions;
        for (const TSettingsRow& row : bench.LastRows)
            captions.push_back(row.Caption);
        ASSERT_FALSE(captions.empty());
        EXPECT_EQ(captions.front(), BoardRow);
        captions.erase(captions.begin());
        // The hardware component's own row comes last.
        ASSERT_FALSE(captions.empty());
        EXPECT_EQ(captions.back(), "Zur Laufzeit einstellbar");
        captions.pop_back();
        EXPECT_EQ(captions, std::vector<AnsiString>(c.Rows.begin(), c.Rows.end()));
        EXPECT_EQ(bench.LastRows[0].Items.size(), 128u);
        EXPECT_EQ(bench.LastRows[0].Items[5], "Board #5");
        LanguageIndex = 1;
        EXPECT_EQ(device.Praefix(), c.Praefix[1]);
        LanguageIndex = 0;
        EXPECT_EQ(bench.DriverMissing(c.Name), 0);
    }
}

TEST_F(PMDTest, PortNamesInThreeLanguages)
{
    const struct {
        Integer Language;
        const char* Analog;
        const char* Direction;
        const char* DirectionPin;
        const char* Control;
        const char* Counter;
        const char* Count;
    } cases[] = {
        {0, "Analog IN", "Richtung DR0..DR3 (Low=Ausgang)", "Richtung DR2", "Steuerung", "Zähler"_ansi, "Zählerstand"_ansi},
        {1, "Analogue IN", "Direction DR0..DR3 (Low=Output)", "Direction DR2", "Control", "Counter", "Count"},
        {2, "Analogique IN", "Direction DR0..DR3 (Bas=Sortie)", "Direction DR2", "Commande", "Compteur", "Compteur"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        LanguageIndex = c.Language;
        TDriverBench bench("TPMD1008", "cbw32");
        TPMD1008& box = Box(bench);
        EXPECT_EQ(box.PortOf(TPMDPortKind::AIn)->PortName, c.Analog);
        EXPECT_EQ(box.PortOf(TPMDPortKind::AIn)->Pins[3]->Description, std::string(c.Analog) + "3");
        EXPECT_EQ(box.PortOf(TPMDPortKind::AIn)->Pins[3]->ShortName, "CH3");
        EXPECT_EQ(box.PortOf(TPMDPortKind::BitDirection)->PortName, c.Direction);
        EXPECT_EQ(box.PortOf(TPMDPortKind::BitDirection)->Pins[2]->Description, c.DirectionPin);
        EXPECT_EQ(box.PortOf(TPMDPortKind::Control)->PortName, c.Control);
        EXPECT_EQ(box.PortOf(TPMDPortKind::Counter)->PortName, c.Counter);
        EXPECT_EQ(box.PortOf(TPMDPortKind::Counter)->Pins[0]->Description, c.Count);
    }
}

// "Differential" in the open settings: four configurable channels at once and
// the box told; Cancel brings back eight. A mode change sets every range back
// to ±10 V.
TEST_F(PMDTest, ModeSwitchedInTheOpenSettings)
{
    for (const char* model : {"TPMD1008", "TPMD1208LS"}) {
        SCOPED_TRACE(model);
        TDriverBench bench(model, "cbw32");
        TPMDPort& analog = *Box(bench).PortOf(TPMDPortKind::AIn);
        Take(bench);
        EXPECT_TRUE(bench.CancelRestores([&](TSettingsPage& page) {
            page.Set("Modus", 1);
            ASSERT_EQ(analog.Pins.size(), 4u);
            EXPECT_EQ(analog.Pins[3]->ShortName, "CH3");
            EXPECT_TRUE(analog.Pins[3]->Configurable);
            EXPECT_EQ(Only(Take(bench), "cbSetConfig"), TCalls{"cbSetConfig(2,0,0,7,4)"});
        }));
        EXPECT_EQ(analog.Pins.size(), 8u);
        EXPECT_FALSE(analog.Pins[0]->Configurable);

        bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set("Modus", 1); });
        ASSERT_EQ(analog.Pins.size(), 4u);
        ChooseInPinDialog(bench, *analog.Pins[2], 6);
        EXPECT_EQ(analog.Pins[2]->Max, 1.25L);
        bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) {
            page.Set("Modus", 0);
            page.Set("Modus", 1);
        });
        ASSERT_EQ(analog.Pins.size(), 4u);
        for (const auto& pin : analog.Pins) {
            EXPECT_EQ(pin->Min, -10.0L);
            EXPECT_EQ(pin->Max, 10.0L);
            EXPECT_EQ(pin->DriverInts[1], 1);
        }
    }
}

// The range dialog's eight ranges; a project saved with channel 2 at
// ±1.25 V reads back with four channels and reads channel 2 with code 3.
TEST_F(PMDTest, DifferentialRangeReloadsAndReadsWithItsCode)
{
    const Extended volts[] = {20, 10, 5, 4, 2.5, 2, 1.25, 1};
    const Integer codes[] = {15, 1, 0, 16, 2, 14, 3, 4};
    std::vector<Byte> saved;
    {
        TDriverBench bench("TPMD1008", "cbw32");
        bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set("Modus", 1); });
        TPin& channel = PinOf(bench, TPMDPortKind::AIn, 2);
        for (Integer index = 0; index < 8; ++index) {
            ChooseInPinDialog(bench, channel, index);
            EXPECT_EQ(channel.Max, volts[index]);
            EXPECT_EQ(channel.Min, -volts[index]);
            EXPECT_EQ(Box(bench).PortOf(TPMDPortKind::AIn)->RangeCode(channel), codes[index]);
        }
        ChooseInPinDialog(bench, channel, 6);
        saved = bench.Record();
    }
    TDriverBench bench("TPMD1008", "cbw32");
    bench.ReadRecord(saved);
    EXPECT_TRUE(Box(bench).DiffMode);
    TPMDPort& analog = *Box(bench).PortOf(TPMDPortKind::AIn);
    ASSERT_EQ(analog.Pins.size(), 4u);
    EXPECT_EQ(analog.Pins[2]->Min, -1.25L);
    EXPECT_EQ(analog.Pins[2]->Max, 1.25L);
    bench.Script<TUniLab>("cbAIn.count", {0, 0, 4095, 0});
    bench.Start();
    Take(bench);
    bench.Step();
    EXPECT_EQ(Only(Take(bench), "cbAIn"),
              (TCalls{"cbAIn(0,0,1,ptr)", "cbAIn(0,1,1,ptr)", "cbAIn(0,2,3,ptr)", "cbAIn(0,3,1,ptr)"}));
    EXPECT_EQ(analog.Pins[2]->Value, 1.25L);
    EXPECT_EQ(analog.Pins[0]->Value, -10.0L);
    bench.Stop();
}

// One step of a new PMD-1008 in its order, each call but a port read followed
// by a wait in which a nested step transfers nothing; every DR pin low at the
// first step makes each auxiliary line an output.
TEST_F(PMDTest, PMD1008TransferOrder)
{
    TDriverBench bench("TPMD1008", "cbw32");
    bench.Watched = &Fake(bench);
    Take(bench);
    bench.Start();
    EXPECT_EQ(Take(bench), (TCalls{"cbSetConfig(2,0,0,7,8)", "cbDConfigPort(0,10,2)", "cbDConfigPort(0,11,2)",
                                   "cbDConfigPort(0,12,2)", "cbDConfigPort(0,13,2)"}));
    bench.Step();
    TCalls expected = {"cbDConfigBit(0,1,0,1)", "cbDConfigBit(0,1,1,1)", "cbDConfigBit(0,1,2,1)",
                       "cbDConfigBit(0,1,3,1)", "cbDIn(0,10,ptr)",       "cbDIn(0,11,ptr)",
                       "cbDIn(0,13,ptr)",       "cbDIn(0,12,ptr)"};
    for (Integer i = 0; i < 4; ++i)
        expected.push_back("cbDBitOut(0,1," + std::to_string(i) + ",0)");
    expected.insert(expected.end(), {"cbAOut(0,0,101,0)", "cbAOut(0,1,101,0)", "cbCIn32(0,1,ptr)"});
    for (Integer i = 0; i < 8; ++i)
        expected.push_back("cbAIn(0," + std::to_string(i) + ",1,ptr)");
    for (Integer i = 0; i < 4; ++i)
        expected.push_back("cbDBitIn(0,1," + std::to_string(i) + ",ptr)");
    EXPECT_EQ(Take(bench), expected);
    EXPECT_GE(bench.IdleSteps, 23);
    EXPECT_EQ(bench.Reentries, 0);
    EXPECT_FALSE(PMDTransferBusy);

    // The mask kept: the lines are not configured again.
    bench.Step();
    EXPECT_TRUE(Only(Take(bench), "cbDConfigBit").empty());
    // DR1 high makes line 1 an input.
    bench.SetInput(InputOfPin(bench.Device(), 4, 1), true);
    bench.Step();
    EXPECT_EQ(Only(Take(bench), "cbDConfigBit"), TCalls{"cbDConfigBit(0,1,1,2)"});
    bench.Stop();
}

// Two PMD-1008 boxes: while one waits inside its transfer, the other's step
// transfers nothing; afterwards it does.
TEST_F(PMDTest, TwoPMD1008BoxesNeverOverlap)
{
    TDriverBench bench("TPMD1008", "cbw32");
    TPMD1008 other(*Box(bench).Row());
    other.Address = 1;
    other.updatePorts();
    bench.Start();
    Integer nestedCalls = 0;
    for (const auto& port : bench.Device().Ports) {
        auto idle = port->OnIdle;
        port->OnIdle = [&, idle] {
            idle();
            const std::size_t before = Fake(bench).Calls.size();
            other.MachEsJetzt();
            nestedCalls += Integer(Fake(bench).Calls.size() - before);
        };
    }
    bench.Step();
    EXPECT_EQ(nestedCalls, 0);
    Take(bench);
    other.MachEsJetzt();
    EXPECT_FALSE(Only(Take(bench), "cbAIn").empty());
    bench.Stop();
}

// Output ports written when their mask changes and once after each start;
// port C in halves, only the half that changed.
TEST_F(PMDTest, DigitalPortsWrittenOnChange)
{
    for (const char* model : {"TPMD1008", "TPMD1024"}) {
        SCOPED_TRACE(model);
        TDriverBench bench(model, "cbw32");
        Take(bench);
        bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) {
            page.Set("Port A", 1);
            page.Set("Port C", 1);
        });
        EXPECT_EQ(Only(Take(bench), "cbDConfigPort"),
                  (TCalls{"cbDConfigPort(0,10,1)", "cbDConfigPort(0,11,2)", "cbDConfigPort(0,12,1)",
                          "cbDConfigPort(0,13,1)"}));
        // Stored as an output, port C shows "Ausgang" and stays one after OK.
        const std::vector<Byte> record = bench.Record();
        bench.ReadRecord(record);
        bench.Settings(TDriverBench::Ok);
        const auto portC = std::find_if(bench.LastRows.begin(), bench.LastRows.end(),
                                        [](const TSettingsRow& row) { return row.Caption == "Port C"; });
        ASSERT_NE(portC, bench.LastRows.end());
        EXPECT_EQ(portC->Items[std::size_t(portC->Value)], "Ausgang");
        EXPECT_FALSE(Box(bench).PortOf(TPMDPortKind::PortC)->IsInputPort);
        const Integer a = Integer(std::find_if(bench.Device().Ports.begin(), bench.Device().Ports.end(),
                                               [](const auto& port) { return port->PortName == "Digital Port A"; }) -
                                  bench.Device().Ports.begin());
        for (Integer run = 0; run < 2; ++run) {
            bench.Start();
            Take(bench);
            bench.Step(3);
            EXPECT_EQ(Only(Take(bench), "cbDOut"),
                      (TCalls{"cbDOut(0,10,0)", "cbDOut(0,13,0)", "cbDOut(0,12,0)"}));
            bench.SetInput(InputOfPin(bench.Device(), a + 2, 5), true);
            bench.SetInput(InputOfPin(bench.Device(), a, 0), true);
            bench.Step(2);
            EXPECT_EQ(Only(Take(bench), "cbDOut"), (TCalls{"cbDOut(0,10,1)", "cbDOut(0,13,2)"}));
            bench.SetInput(InputOfPin(bench.Device(), a + 2, 5), false);
            bench.SetInput(InputOfPin(bench.Device(), a, 0), false);
            bench.Stop();
        }
        // The last run ended at 00h; this one starts with every pin high:
        // the first step writes both ports whole, port C in both halves.
        for (Integer pin = 0; pin < 8; ++pin) {
            bench.SetInput(InputOfPin(bench.Device(), a, pin), true);
            bench.SetInput(InputOfPin(bench.Device(), a + 2, pin), true);
        }
        bench.Start();
        Take(bench);
        bench.Step(3);
        EXPECT_EQ(Only(Take(bench), "cbDOut"),
                  (TCalls{"cbDOut(0,10,255)", "cbDOut(0,13,15)", "cbDOut(0,12,15)"}));
        bench.Stop();
    }
}

// "/RES" held low from the start resets nothing; high, then low resets once.
TEST_F(PMDTest, CounterResetOnAFallingResetPinOnly)
{
    for (const char* model : {"TPMD1008", "TPMD1208FS", "TPMD1608", "TPMD1024"}) {
        SCOPED_TRACE(model);
        TDriverBench bench(model, "cbw32");
        TPMD1008& box = Box(bench);
        const Integer control = Integer(std::find_if(box.Ports.begin(), box.Ports.end(), [](const auto& port) {
                                            return static_cast<TPMDPort&>(*port).Kind == TPMDPortKind::Control;
                                        }) - box.Ports.begin());
        bench.Script<TUniLab>("cbCIn32.count", {4000000000});
        bench.Start();
        bench.Step();
        EXPECT_EQ(PinOf(bench, TPMDPortKind::Counter, 0).Value, 4000000000.0L);
        bench.Step(2);
        EXPECT_TRUE(Only(Take(bench), "cbCLoad32").empty());
        bench.SetInput(InputOfPin(bench.Device(), control, 0), true);
        bench.Step(2);
        bench.SetInput(InputOfPin(bench.Device(), control, 0), false);
        bench.Step(3);
        EXPECT_EQ(Only(Take(bench), "cbCLoad32"), TCalls{"cbCLoad32(0,1,0)"});
        bench.Stop();
    }
}

// The PMD-1208 family reads the library's volts and writes the library's
// counts with its output range; the pins stay 0..5 V.
TEST_F(PMDTest, PMD1208ConvertsThroughTheLibrary)
{
    const struct {
        const char* Class;
        Integer OutRange;
    } cases[] = {{"TPMD1208LS", 101}, {"TPMD1208FS", 114}, {"TPMD1408FS", 114}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Class);
        TDriverBench bench(c.Class, "cbw32");
        EXPECT_EQ(PinOf(bench, TPMDPortKind::AOut, 0).Max, 5.0L);
        // The pin's range changed in the pin editor does not scale the library's volts.
        PinOf(bench, TPMDPortKind::AIn, 0).Max = 1;
        bench.Script<TUniLab>("cbAIn.count", {3000});
        bench.Script<TUniLab>("cbToEngUnits.volts", {FakeRealReply(7.5)});
        bench.Script<TUniLab>("cbFromEngUnits.count", {812});
        bench.SetInputValue(InputOfPin(bench.Device(), 1, 0), 2.5);
        bench.Start();
        Take(bench);
        bench.Step();
        const TCalls calls = Take(bench);
        EXPECT_EQ(Only(calls, "cbToEngUnits").front(), "cbToEngUnits(0,1,3000,ptr)");
        EXPECT_EQ(PinOf(bench, TPMDPortKind::AIn, 0).Value, 7.5L);
        const std::string range = std::to_string(c.OutRange);
        EXPECT_EQ(Only(calls, "cbFromEngUnits").front(), "cbFromEngUnits(0," + range + ",2.5,ptr)");
        EXPECT_EQ(Only(calls, "cbAOut").front(), "cbAOut(0,0," + range + ",812)");
        bench.Stop();
    }
}

// PMD-1608FS: DIO3 made an output in the pin editor moves to the component's
// inputs and the box is told at once and at every start; a channel at
// "+/- 1 V" reads with code 4 over -1..1.
TEST_F(PMDTest, PMD1608LinesAndRanges)
{
    TDriverBench bench("TPMD1608", "cbw32");
    const Integer inputs = bench.Device().InputCount;
    Take(bench);
    bench.Settings(TDriverBench::Ok, [&](TSettingsPage&) {
        ChooseInPinDialog(bench, PinOf(bench, TPMDPortKind::Lines, 3), 1);
    });
    EXPECT_EQ(bench.Device().InputCount, inputs + 1);
    EXPECT_EQ(Only(Take(bench), "cbDConfigBit")[3], "cbDConfigBit(0,1,3,1)");
    ChooseInPinDialog(bench, PinOf(bench, TPMDPortKind::AIn, 5), 3);
    EXPECT_EQ(PinOf(bench, TPMDPortKind::AIn, 5).Min, -1.0L);
    bench.Script<TUniLab>("cbAIn.count", {0, 0, 0, 0, 0, 65535});
    bench.SetInput(InputOfPin(bench.Device(), 3, 3), true);
    bench.Start();
    const TCalls start = Take(bench);
    EXPECT_EQ(Only(start, "cbSetConfig"), TCalls{"cbSetConfig(2,0,0,7,8)"});
    EXPECT_EQ(Only(start, "cbDConfigBit")[3], "cbDConfigBit(0,1,3,1)");
    bench.Step();
    const TCalls step = Take(bench);
    EXPECT_EQ(Only(step, "cbAIn")[5], "cbAIn(0,5,4,ptr)");
    EXPECT_EQ(Only(step, "cbAIn")[0], "cbAIn(0,0,1,ptr)");
    EXPECT_EQ(PinOf(bench, TPMDPortKind::AIn, 5).Value, 1.0L);
    EXPECT_EQ(PinOf(bench, TPMDPortKind::AIn, 0).Value, -10.0L);
    EXPECT_EQ(Only(step, "cbDBitOut"), TCalls{"cbDBitOut(0,1,3,1)"});
    EXPECT_EQ(Only(step, "cbDBitIn").size(), 7u);
    bench.Stop();
}

// Without the library every model is placed silently, refuses its settings
// with a warning and warns once per start; the run goes on and the pins keep
// their values. A library lacking cbTIn serves the PMD-1008.
TEST_F(PMDTest, WithoutTheLibrary)
{
    for (const TDeviceRow* row : PMDRows()) {
        SCOPED_TRACE(row->Class.Name);
        TDriverBench bench(row->Class.Name);
        const AnsiString name = bench.Device().PortName;
        EXPECT_EQ(bench.DriverMissing(name), 0);
        EXPECT_EQ(bench.Settings(TDriverBench::Ok), mrCancel);
        EXPECT_TRUE(bench.LastRows.empty());
        EXPECT_EQ(bench.DriverMissing(name), 1);
        bench.Start();
        bench.Step(3);
        bench.Stop();
        EXPECT_EQ(bench.DriverMissing(name), 2);
        EXPECT_EQ(bench.IdleSteps, 0);
    }
    TDriverBench bench("TPMD1008", "cbw32WithoutTIn");
    bench.Script<TUniLab>("cbAIn.count", {4095});
    bench.Start();
    bench.Step();
    bench.Stop();
    EXPECT_EQ(PinOf(bench, TPMDPortKind::AIn, 0).Value, 10.0L);
    EXPECT_EQ(bench.DriverMissing("PMD-1008"), 0);
}

// A library error anywhere leaves the pins as they were and the run goes
// on; values no pin can take are not taken.
TEST_F(PMDTest, FailedCallsAndOutsideValues)
{
    TDriverBench bench("TPMD1208FS", "cbw32");
    bench.Script<TUniLab>("cbSetConfig", {-1});
    bench.Script<TUniLab>("cbAIn.count", {100, 100});
    bench.Script<TUniLab>("cbToEngUnits.volts", {FakeRealReply(1.5), FakeRealReply(2.5)});
    bench.Script<TUniLab>("cbCIn32.count", {77});
    bench.Start();
    bench.Step();
    EXPECT_EQ(PinOf(bench, TPMDPortKind::AIn, 0).Value, 1.5L);
    EXPECT_EQ(PinOf(bench, TPMDPortKind::AIn, 1).Value, 2.5L);
    EXPECT_EQ(PinOf(bench, TPMDPortKind::Counter, 0).Value, 77.0L);
    // Errors of the reads and of the conversion, NaN and infinite volts.
    bench.Script<TUniLab>("cbAIn", {1});
    bench.Script<TUniLab>("cbToEngUnits", {0, 7});
    bench.Script<TUniLab>("cbToEngUnits.volts",
                          {FakeRealReply(std::numeric_limits<double>::quiet_NaN()), FakeRealReply(9.0),
                           FakeRealReply(std::numeric_limits<double>::infinity())});
    bench.Script<TUniLab>("cbCIn32", {3});
    bench.Script<TUniLab>("cbCIn32.count", {5});
    bench.Script<TUniLab>("cbDIn", {2});
    bench.Script<TUniLab>("cbDIn.value", {0xFF});
    Take(bench);
    bench.Step();
    for (Integer i = 0; i < 4; ++i)
        EXPECT_FALSE(std::isnan(double(PinOf(bench, TPMDPortKind::AIn, i).Value))) << i;
    EXPECT_EQ(PinOf(bench, TPMDPortKind::AIn, 0).Value, 1.5L);   // cbAIn failed
    EXPECT_EQ(PinOf(bench, TPMDPortKind::AIn, 1).Value, 2.5L);   // NaN
    EXPECT_EQ(PinOf(bench, TPMDPortKind::AIn, 2).Value, 0.0L);   // conversion failed
    EXPECT_EQ(PinOf(bench, TPMDPortKind::AIn, 3).Value, 0.0L);   // infinite
    EXPECT_EQ(PinOf(bench, TPMDPortKind::Counter, 0).Value, 77.0L);
    EXPECT_EQ(PinOf(bench, TPMDPortKind::PortA, 0).Value, 0.0L);
    // A failed conversion of an output sends nothing; a NaN pin value is not converted.
    bench.Script<TUniLab>("cbFromEngUnits", {4});
    bench.SetInputValue(InputOfPin(bench.Device(), 1, 1), std::numeric_limits<double>::quiet_NaN());
    Take(bench);
    bench.Step();
    const TCalls calls = Take(bench);
    EXPECT_EQ(Only(calls, "cbFromEngUnits").size(), 1u);
    EXPECT_TRUE(Only(calls, "cbAOut").empty());
    bench.Stop();

    // A count beyond the 12-bit range and a damaged range index.
    TDriverBench box("TPMD1008", "cbw32");
    box.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set("Modus", 1); });
    PinOf(box, TPMDPortKind::AIn, 0).DriverInts[1] = -5;
    PinOf(box, TPMDPortKind::AIn, 1).DriverInts[1] = 1000;
    box.Script<TUniLab>("cbAIn.count", {65535});
    box.Start();
    Take(box);
    box.Step();
    EXPECT_EQ(PinOf(box, TPMDPortKind::AIn, 0).Value, 10.0L);
    const TCalls reads = Only(Take(box), "cbAIn");
    EXPECT_EQ(reads[0], "cbAIn(0,0,15,ptr)");
    EXPECT_EQ(reads[1], "cbAIn(0,1,4,ptr)");
    box.Stop();
}

// The connection entry: the board number as 4 hexadecimal digits.
TEST_F(PMDTest, ConnectionEntry)
{
    TDriverBench bench("TPMD1024", "cbw32");
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set(BoardRow, 26); });
    EXPECT_EQ(bench.Device().Address, 26);
    QTemporaryDir folder;
    TIniFile ini(QStringToAnsi(folder.filePath("links.ini")));
    bench.Device().writeConnection(ini, "HW");
    EXPECT_EQ(ini.ReadString("HW", "Device", ""), "001A");
    EXPECT_EQ(ini.ReadString("HW", "Name", ""), "PMD-1024");
    ini.WriteString("HW", "Device", "0003");
    bench.Device().readConnection(ini, "HW");
    EXPECT_EQ(bench.Device().Address, 3);
    bench.Start();
    Take(bench);
    bench.Step();
    EXPECT_EQ(Take(bench).front(), "cbDIn(3,10,ptr)");
    bench.Stop();
}

} // namespace
