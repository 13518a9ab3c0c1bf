// The LabJack U12 on its fake control: ports and texts, one transfer at most
// every 100 ms, the direction and state words, the list codes at the start,
// the three sampling calls with differential pairs on both pins, the clamped
// analogue outputs, reset and LED, the reloaded range, the Local ID, and calls
// that fail, raise or answer values no pin can take.
#include "dialogs/DLG_Default.h"
#include "dialogs/ModalForm.h"
#include "dialogs/Props.h"
#include "drivers/vendors/DaqFamilies.h"
#include "drivers/vendors/labjack/IO_LabJack_U12.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "fakes/activex/FakeLabJackU12Control.h"
#include "platform/ActiveXControl.h"
#include "platform/AnsiText.h"
#include "platform/Stream.h"
#include "support/DriverBench.h"

#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using TCalls = std::vector<std::string>;
using U = TLabJackU12PortKind;

class LabJackU12Test : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(DaqDeviceRows()); }

    static TLabJack_U12& Box(TDriverBench& bench) { return bench.DeviceAs<TLabJack_U12>(); }
    static TFakeControlState& Control() { return TDriverBench::Control(LabJackU12ClassId); }
    static TFakeLabJackU12Box& Device()
    {
        using TGetBox = TFakeLabJackU12Box* (*)();
        auto* get = reinterpret_cast<TGetBox>(LibraryExport(ActiveXPlugin(LabJackU12ClassId), "FakeLabJackU12Box"));
        static TFakeLabJackU12Box none;
        if (!get)
            ADD_FAILURE() << "no fake control";
        return get ? *get() : none;
    }
    static TPin& Pin(TDriverBench& bench, U kind, Integer i)
    {
        return *Box(bench).Port(kind).Pins[std::size_t(i)];
    }
    static Integer InputOf(TDriverBench& bench, U kind, Integer i)
    {
        const TPin& pin = Pin(bench, kind, i);
        return InputOfPin(bench.Device(), pin.PortIndex, pin.PinIndex);
    }
    // Starts and steps once past the first 100 ms: one transfer.
    static void StartAndTransfer(TDriverBench& bench)
    {
        bench.Start();
        bench.Clock().AdvanceMs(100);
        bench.Step();
    }
    static void ChooseRange(TDriverBench& bench, Integer pin, Integer mode, Integer range)
    {
        TFormHook hook({[&](TModalForm& form) {
            auto& dialog = static_cast<TDefault_Dlg&>(form);
            const auto combos = dialog.Props->findChildren<QComboBox*>();
            combos[0]->setCurrentIndex(mode);
            combos[1]->setCurrentIndex(range);
            dialog.OKBtn->click();
        }});
        Box(bench).EditPin(Pin(bench, U::AIn, pin));
    }
};

TEST_F(LabJackU12Test, PortsAndTextsInThreeLanguages)
{
    const struct {
        Integer Language;
        const char* AIn;
        const char* Direction;
        const char* DDirection;
        const char* Counter;
    } cases[] = {
        // The direction ports keep their English names in French.
        {0, "Analog IN", "Richtung DIO0..DIO3 (Low=Ausgang)", "Richtung DD0..DD15 (Low=Ausgang)", "Zählerstand"_utf8},
        {1, "Analogue IN", "Direction DIO0..DIO3 (Low=Output)", "Direction DD0..DD15 (Low=Output)", "Count"},
        {2, "Analogique IN", "Direction DIO0..DIO3 (Low=Output)", "Direction DD0..DD15 (Low=Output)", "Compteur"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        LanguageIndex = c.Language;
        TDriverBench bench("TLabJack_U12", "LabJackU12Control");
        TLabJack_U12& box = Box(bench);
        EXPECT_EQ(box.PortName, "LabJack U12");
        EXPECT_EQ(box.Praefix(), "LJ");
        EXPECT_EQ(box.HelpContext, 18820);
        EXPECT_EQ(box.InputCount, 44);
        EXPECT_EQ(box.Ports.size(), 10u);
        EXPECT_EQ(box.Ports[0]->PortName, c.AIn);
        EXPECT_EQ(box.Ports[4]->PortName, c.Direction);
        EXPECT_EQ(box.Ports[7]->PortName, c.DDirection);
        EXPECT_EQ(Pin(bench, U::Counter, 0).Description, QStringToAnsi(QString::fromUtf8(c.Counter)));
        EXPECT_EQ(Pin(bench, U::AIn, 3).Description, std::string(c.AIn) + "3");
        EXPECT_TRUE(Pin(bench, U::AIn, 2).Configurable);
        EXPECT_FALSE(Pin(bench, U::AIn, 3).Configurable);
        EXPECT_EQ(Pin(bench, U::DDirection, 15).ShortName, "DD15");
        bench.Settings(TDriverBench::Cancel);
        ASSERT_EQ(bench.LastRows.size(), 2u);
        EXPECT_EQ(bench.LastRows[0].Caption, "Local ID (LJControlPanel)");
        EXPECT_TRUE(bench.RecordReadsBack());
        EXPECT_TRUE(Control().Calls.empty());
    }
}

// At most one transfer per 100 ms, not before 100 ms after the start; the
// inputs do not change in between.
TEST_F(LabJackU12Test, OneTransferAtMostEvery100Ms)
{
    TDriverBench bench("TLabJack_U12", "LabJackU12Control");
    bench.Start();
    EXPECT_EQ(Control().CallsOf("ListCode").size(), 4u);
    Device().Volts[0] = 1.5f;
    bench.Step(99);
    EXPECT_TRUE(Control().CallsOf("Transfer").empty());
    bench.Clock().AdvanceMs(1);
    bench.Step();
    EXPECT_EQ(Control().CallsOf("Transfer").size(), 1u);
    EXPECT_EQ(Control().CallsOf("AISample").size(), 3u);
    EXPECT_EQ(Pin(bench, U::AIn, 0).Value, 1.5L);
    Device().Volts[0] = 2.5f;
    // Each step is 1 ms on the clock: 100 ms after the transfer, not more.
    bench.Clock().AdvanceMs(49);
    bench.Step();
    bench.Clock().AdvanceMs(49);
    bench.Step();
    EXPECT_EQ(Control().CallsOf("Transfer").size(), 1u);
    EXPECT_EQ(Pin(bench, U::AIn, 0).Value, 1.5L);
    bench.Step();
    EXPECT_EQ(Control().CallsOf("Transfer").size(), 2u);
    EXPECT_EQ(Pin(bench, U::AIn, 0).Value, 2.5L);
}

// Direction pins low (or open) make outputs; state words from the output
// pins; the reset flag while "/RES" is low, the LED while "LED" is high;
// AO clamped to 0..5 V without changing the pin; the lines read back.
TEST_F(LabJackU12Test, CombinedTransferCarriesEveryOutput)
{
    const struct {
        const char* Name;
        std::vector<std::pair<U, Integer>> High;
        Extended AO0;
        const char* Transfer;
        const char* Led;   // the LED argument of the sampling calls
    } cases[] = {
        {"all low", {}, 1.25L, "Transfer(0,0,65535,15,0,0,1,1,0,1.25,0)", "0"},
        {"directions high, reset and LED high",
         {{U::IODirection, 0}, {U::IODirection, 1}, {U::IODirection, 2}, {U::IODirection, 3}, {U::Control, 0},
          {U::Control, 1}},
         7.0L, "Transfer(0,0,65535,0,0,0,1,0,0,5,0)", "1"},
        {"states", {{U::DDirection, 15}, {U::IOOut, 2}, {U::DOut, 0}, {U::DOut, 9}}, -3.0L,
         "Transfer(0,0,32767,15,513,4,1,1,0,0,0)", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDriverBench bench("TLabJack_U12", "LabJackU12Control");
        for (const auto& [kind, pin] : c.High)
            bench.SetInput(InputOf(bench, kind, pin), true);
        bench.SetInputValue(InputOf(bench, U::AOut, 0), c.AO0);
        Device().LinesD = 0x8001;
        Device().LinesIO = 0x5;
        Device().Count = 42;
        StartAndTransfer(bench);
        EXPECT_EQ(Control().CallsOf("Transfer"), TCalls{c.Transfer});
        EXPECT_EQ(Pin(bench, U::AOut, 0).Value, c.AO0);
        const TCalls samples = Control().CallsOf("AISample");
        ASSERT_EQ(samples.size(), 3u);
        EXPECT_EQ(samples[0].substr(0, std::string("AISample(0,0,0,0,").size() + 1),
                  std::string("AISample(0,0,0,0,") + c.Led);
        EXPECT_EQ(Pin(bench, U::IOIn, 0).Value, 5.0L);
        EXPECT_EQ(Pin(bench, U::IOIn, 1).Value, 0.0L);
        EXPECT_EQ(Pin(bench, U::IOIn, 2).Value, 5.0L);
        EXPECT_EQ(Pin(bench, U::DIn, 0).Value, 5.0L);
        EXPECT_EQ(Pin(bench, U::DIn, 15).Value, 5.0L);
        EXPECT_EQ(Pin(bench, U::DIn, 14).Value, 0.0L);
        EXPECT_EQ(Pin(bench, U::Counter, 0).Value, 42.0L);
    }
}

// The list codes come at the start; AI2 differential at +/- 4 V: both pins
// of the pair show the pair's reading, sampled with gain code 3.
TEST_F(LabJackU12Test, DifferentialPairShowsOnBothPins)
{
    TDriverBench bench("TLabJack_U12", "LabJackU12Control");
    ChooseRange(bench, 2, 1, 3);
    EXPECT_EQ(Pin(bench, U::AIn, 2).Max, 4.0L);
    EXPECT_EQ(Pin(bench, U::AIn, 2).Min, -4.0L);
    for (std::size_t channel = 0; channel < 8; ++channel)
        Device().Volts[channel] = float(channel) / 4;
    Device().Volts[9] = -3.5f;
    StartAndTransfer(bench);
    EXPECT_EQ(Control().CallsOf("ListCode"),
              (TCalls{"ListCode(0,1,2,3)", "ListCode(4,5,6,7)", "ListCode(8,9,10,11)", "ListCode(1,3,1,1)"}));
    const TCalls samples = Control().CallsOf("AISample");
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[0], "AISample(0,0,0,0,0,4,12816,0,0,0,0,0,0,0)");
    EXPECT_EQ(samples[1], "AISample(0,0,0,0,0,4,30292,0,0,0,0,0,0,0)");
    EXPECT_EQ(samples[2], "AISample(0,0,0,0,0,4,47768,4401,0,0,0,0,0,0)");
    for (Integer i : {0, 1, 4, 5, 6, 7})
        EXPECT_EQ(Pin(bench, U::AIn, i).Value, Extended(float(i) / 4)) << i;
    EXPECT_EQ(Pin(bench, U::AIn, 2).Value, -3.5L);
    EXPECT_EQ(Pin(bench, U::AIn, 3).Value, -3.5L);
}

// A range read back from a project decides the span, whatever Min is stored.
TEST_F(LabJackU12Test, ReloadedRangeOverridesTheStoredMin)
{
    TDriverBench bench("TLabJack_U12", "LabJackU12Control");
    ChooseRange(bench, 0, 0, 5);
    Pin(bench, U::AIn, 0).Min = -7.0L;
    Pin(bench, U::AIn, 3).Configurable = true;
    const std::vector<Byte> record = bench.Record();
    TDriverBench reread("TLabJack_U12", "LabJackU12Control");
    reread.ReadRecord(record);
    EXPECT_EQ(Pin(reread, U::AIn, 0).Min, -2.0L);
    EXPECT_EQ(Pin(reread, U::AIn, 0).Max, 2.0L);
    EXPECT_FALSE(Pin(reread, U::AIn, 3).Configurable);
}

// The Local ID is a decimal number; a text that is none is refused and the
// old number kept.
TEST_F(LabJackU12Test, ALocalIdThatIsNoNumberIsRefused)
{
    TDriverBench bench("TLabJack_U12", "LabJackU12Control");
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.SetText("Local ID (LJControlPanel)", "3"); });
    EXPECT_EQ(Box(bench).Address, 3);
    for (const char* text : {"x", "", "1.5"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(bench.Settings(TDriverBench::Ok,
                                 [&](TSettingsPage& page) { page.SetText("Local ID (LJControlPanel)", text); }),
                  mrCancel);
        EXPECT_TRUE(bench.StayedOpen);
        EXPECT_EQ(Box(bench).Address, 3);
    }
    StartAndTransfer(bench);
    EXPECT_EQ(Control().CallsOf("Transfer").front().substr(0, 11), "Transfer(3,");
}

// A call that fails, answers an error code or raises ends that transfer: the
// pins keep their values and the next transfer tries again; readings and a
// count that are no number are not taken.
TEST_F(LabJackU12Test, FailedCallsKeepThePins)
{
    TDriverBench bench("TLabJack_U12", "LabJackU12Control");
    Device().Volts[0] = 1.0f;
    Device().LinesIO = 1;
    Device().Count = 7;
    StartAndTransfer(bench);
    EXPECT_EQ(Pin(bench, U::AIn, 0).Value, 1.0L);
    Device().Volts[0] = 2.0f;
    Device().Volts[4] = std::numeric_limits<float>::quiet_NaN();
    Device().LinesIO = 0;
    Device().Count = std::numeric_limits<double>::infinity();
    const struct {
        const char* Name;
        void (*Spoil)();
    } failures[] = {
        {"transfer fails", [] { Control().Replies["Transfer"].push_back(std::nullopt); }},
        {"sampling answers an error code", [] { Control().Replies["AISample"].push_back(TOleValue(Integer(5))); }},
        {"sampling raises", [] { Control().Raising.insert("AISample"); }},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.Name);
        f.Spoil();
        bench.Clock().AdvanceMs(101);
        bench.Step();
        Control().Raising.clear();
        EXPECT_EQ(Pin(bench, U::AIn, 0).Value, 1.0L);
        EXPECT_EQ(Pin(bench, U::IOIn, 0).Value, 5.0L);
    }
    bench.Clock().AdvanceMs(101);
    bench.Step();
    EXPECT_EQ(Pin(bench, U::AIn, 0).Value, 2.0L);
    EXPECT_EQ(Pin(bench, U::AIn, 4).Value, 0.0L);
    EXPECT_EQ(Pin(bench, U::IOIn, 0).Value, 0.0L);
    EXPECT_EQ(Pin(bench, U::Counter, 0).Value, 7.0L);
}

// Without the control: the device is placed; its settings warn and open; a
// run does nothing.
TEST_F(LabJackU12Test, WithoutTheControlTheBoxDoesNothing)
{
    TDriverBench bench("TLabJack_U12");
    EXPECT_EQ(Box(bench).Control(), nullptr);
    EXPECT_EQ(bench.Settings(TDriverBench::Ok), 1);
    EXPECT_EQ(bench.DriverMissing("LabJack U12"), 1);
    StartAndTransfer(bench);
    bench.Clock().AdvanceMs(200);
    bench.Step();
    bench.Stop();
    EXPECT_EQ(Pin(bench, U::AIn, 0).Value, 0.0L);
}

} // namespace

namespace {

TEST(LabJackU12RowsTest, SettingsAndSymbolsToLookAt)
{
    TDriverBench::RegisterRows(DaqDeviceRows());
    if (!LookAtRows(LabJackU12Rows(), "LabJackU12Control"))
        GTEST_SKIP() << "ZK_LOOK_DIR not set";
}

} // namespace
