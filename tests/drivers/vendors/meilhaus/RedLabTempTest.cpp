// The RedLab thermocouple boxes on the fake "cbw32.dll": the channels of each
// model and their cold-junction channels, scale and filter from the pin
// editor, the one-second pacing (also across a wrapped tick count), the
// digital lines and the counter, and what a failed or strange reading leaves.
#include "dialogs/DLG_Default.h"
#include "drivers/vendors/DaqFamilies.h"
#include "drivers/vendors/meilhaus/IO_PMD_RL_Temp.h"
#include "engine/AnsiLiteral.h"
#include "hardware/framework/DLG_PinPort.h"
#include "platform/Clock.h"
#include "support/DriverBench.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using TCalls = std::vector<std::string>;

class RedLabTempTest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(DaqDeviceRows()); }

    static TIOPort& PortOf(TDriverBench& bench, Integer port) { return *bench.Device().Ports[std::size_t(port)]; }
    static TPin& PinOf(TDriverBench& bench, Integer port, Integer pin)
    {
        return *PortOf(bench, port).Pins[std::size_t(pin)];
    }
    // The component input that feeds a channel of the device.
    // A step with the clock at ms milliseconds after the start: the
    // temperatures are the first port, so they see exactly that time.
    void StepAt(TDriverBench& bench, Cardinal ms)
    {
        bench.Clock().AdvanceMs(Int64(ms) - 1 - Int64(GetTickCount() - start_));
        bench.Step();
    }
    void Start(TDriverBench& bench)
    {
        bench.Start();
        start_ = GetTickCount();
    }
    // The pin editor's configure button on a channel, the channel's page
    // filled and closed with OK.
    static std::vector<TSettingsRow> Configure(TDriverBench& bench, Integer port, Integer pin,
                                               const std::function<void(TSettingsPage&)>& fill)
    {
        std::vector<TSettingsRow> rows;
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage&) {
            TPinEdit& editor = *PinPortDlg().PinEdit;
            editor.ShowPin(&PinOf(bench, port, pin));
            TFormHook hook({[&](TModalForm& form) {
                auto& dialog = static_cast<TDefault_Dlg&>(form);
                TSettingsPage page(dialog);
                if (fill)
                    fill(page);
                rows = page.Rows();
                QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
            }});
            QTest::mouseClick(editor.KonfigBtn, Qt::LeftButton);
            EXPECT_EQ(hook.Shown(), std::vector<AnsiString>{PinOf(bench, port, pin).Description});
        });
        return rows;
    }

    Cardinal start_ = 0;
};

// Thermocouples first, then the cold junctions as 128 and up; nothing within
// the first second, every channel at one second.
TEST_F(RedLabTempTest, ModelsReadTheirChannelsOneSecondAfterTheStart)
{
    const struct {
        const char* Class;
        const char* Name;
        std::vector<const char*> Temperatures;
        std::vector<Integer> Channels;
        Integer Voltages;
    } models[] = {
        {"TPMD_Temp", "RedLab TEMP / TC", {"T0", "T1", "T2", "T3", "T4", "T5", "T6", "T7", "CJC0", "CJC1"},
         {0, 1, 2, 3, 4, 5, 6, 7, 128, 129}, 0},
        {"TPMD_RL5201", "RedLab RL5201", {"T0", "T1", "T2", "T3", "T4", "T5", "T6", "T7", "CJC0", "CJC1"},
         {0, 1, 2, 3, 4, 5, 6, 7, 128, 129}, 0},
        {"TPMD_RL5203", "RedLab RL5203", {"T0", "T1", "T2", "T3", "T4", "T5", "T6", "T7", "CJC0", "CJC1"},
         {0, 1, 2, 3, 4, 5, 6, 7, 128, 129}, 0},
        {"TPMD_RLTempAI", "RL TEMP/TC-AI", {"T0", "T1", "T2", "T3", "CJC"}, {0, 1, 2, 3, 128}, 4},
    };
    for (const auto& m : models) {
        SCOPED_TRACE(m.Class);
        TDriverBench bench(m.Class, "cbw32");
        TIOInterface& box = bench.Device();
        EXPECT_EQ(box.PortName, m.Name);
        EXPECT_EQ(box.Praefix(), "RLTEMP-");
        TIOPort& temperatures = PortOf(bench, 0);
        ASSERT_EQ(temperatures.Pins.size(), m.Temperatures.size());
        for (std::size_t i = 0; i < m.Temperatures.size(); ++i) {
            EXPECT_EQ(temperatures.Pins[i]->ShortName, m.Temperatures[i]);
            EXPECT_EQ(temperatures.Pins[i]->ChannelMode, 2);
        }
        EXPECT_EQ(box.Ports.back()->PortName, m.Voltages ? "Counter" : "Digital IO");
        // The lines are inputs when created: only the counter's reset is an input of the component.
        EXPECT_EQ(box.InputCount, m.Voltages ? 1 : 0);

        Start(bench);
        for (const auto& pin : temperatures.Pins)
            pin->Value = -7;
        TFakeVendorState& fake = bench.Fake<TUniLab>();
        for (std::size_t i = 0; i < m.Temperatures.size(); ++i)
            bench.Script<TUniLab>("cbTIn.value", {FakeRealReply(20.5 + double(i))});
        bench.Script<TUniLab>("cbVIn.volts", {FakeRealReply(1.25)});
        bench.Step();
        StepAt(bench, 999);
        EXPECT_TRUE(fake.CallsOf("cbTIn").empty());
        for (const auto& pin : temperatures.Pins)
            EXPECT_EQ(pin->Value, -7);
        StepAt(bench, 1000);
        TCalls expected;
        for (Integer channel : m.Channels)
            expected.push_back("cbTIn(0," + std::to_string(channel) + ",0,ptr,0)");
        EXPECT_EQ(fake.CallsOf("cbTIn"), expected);
        for (std::size_t i = 0; i < m.Temperatures.size(); ++i)
            EXPECT_EQ(temperatures.Pins[i]->Value, 20.5L + i);
        EXPECT_EQ(fake.CallsOf("cbVIn").size(), std::size_t(m.Voltages));
        if (m.Voltages) {
            EXPECT_EQ(PinOf(bench, 1, 0).Value, 1.25L);
        }
        // The next reading a second later, not before.
        StepAt(bench, 1999);
        EXPECT_EQ(fake.CallsOf("cbTIn").size(), m.Channels.size());
        StepAt(bench, 2000);
        EXPECT_EQ(fake.CallsOf("cbTIn").size(), 2 * m.Channels.size());
        EXPECT_EQ(bench.DriverMissing(m.Name), 0);
        EXPECT_EQ(bench.Reentries, 0);
        bench.Stop();
    }
}

// Kelvin for T3 passes scale 2, the filter option 1024, for that channel only.
TEST_F(RedLabTempTest, ScaleAndFilterFromThePinEditor)
{
    TDriverBench bench("TPMD_Temp", "cbw32");
    const auto rows = Configure(bench, 0, 3, [](TSettingsPage& page) {
        page.Set("Einheit", 2);
        page.Set("Filter", 1);
    });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Items, (std::vector<AnsiString>{"Celsius", "Fahrenheit", "Kelvin"}));
    EXPECT_EQ(PinOf(bench, 0, 3).DriverInts[1], 2);
    EXPECT_EQ(PinOf(bench, 0, 3).DriverInts[2], 1024);
    EXPECT_TRUE(bench.RecordReadsBack());
    Start(bench);
    StepAt(bench, 1000);
    const TCalls calls = bench.Fake<TUniLab>().CallsOf("cbTIn");
    ASSERT_EQ(calls.size(), 10u);
    EXPECT_EQ(calls[2], "cbTIn(0,2,0,ptr,0)");
    EXPECT_EQ(calls[3], "cbTIn(0,3,2,ptr,1024)");
    bench.Stop();
}

// A voltage channel has nothing to set here; a line its direction, which
// the box gets at the next start and from then on only changes.
TEST_F(RedLabTempTest, PinEditorOnVoltagesAndLines)
{
    TDriverBench bench("TPMD_RLTempAI", "cbw32");
    const auto voltage = Configure(bench, 1, 0, {});
    ASSERT_EQ(voltage.size(), 1u);
    EXPECT_EQ(voltage[0].Kind, TSettingsRow::TKind::Heading);
    EXPECT_EQ(voltage[0].Caption, "To be configured with InstaCal!");

    Configure(bench, 2, 2, [](TSettingsPage& page) { page.Set("Richtung", 1); });
    EXPECT_EQ(PinOf(bench, 2, 2).Direction, PinHardwareOutput);
    TFakeVendorState& fake = bench.Fake<TUniLab>();
    fake.Calls.clear();
    Start(bench);
    TCalls config;
    for (Integer line = 0; line < 8; ++line)
        config.push_back("cbDConfigBit(0,1," + std::to_string(line) + "," + (line == 2 ? "1" : "2") + ")");
    EXPECT_EQ(fake.CallsOf("cbDConfigBit"), config);
    const Integer io2 = InputNamed(bench.Device(), "IO2");
    bench.SetInput(io2, true);
    bench.Step(3);
    bench.SetInput(io2, false);
    bench.Step(2);
    EXPECT_EQ(fake.CallsOf("cbDBitOut"), (TCalls{"cbDBitOut(0,1,2,1)", "cbDBitOut(0,1,2,0)"}));
    // Input lines every step; a value not 0 is high.
    bench.Script<TUniLab>("cbDBitIn.value", {0, 0x8000});
    fake.Calls.clear();
    bench.Step();
    EXPECT_EQ(fake.CallsOf("cbDBitIn").size(), 7u);
    EXPECT_EQ(PinOf(bench, 2, 1).Value, 5);
    bench.Stop();
    // Sent low in the run before: a line that stays low is not written again.
    fake.Calls.clear();
    Start(bench);
    bench.Step(3);
    EXPECT_TRUE(fake.CallsOf("cbDBitOut").empty());
    bench.Stop();
}

// Counter 1 cleared once on each falling edge of |RST, read every step.
TEST_F(RedLabTempTest, CounterAndItsResetEdge)
{
    TDriverBench bench("TPMD_RLTempAI", "cbw32");
    Start(bench);
    TFakeVendorState& fake = bench.Fake<TUniLab>();
    bench.Script<TUniLab>("cbCIn32.count", {4294967295});
    bench.IdleSteps = 0;
    bench.Step();
    // Only the lines pause: the counter port is not started, so its pause
    // ends at once.
    EXPECT_EQ(bench.IdleSteps, 2);
    EXPECT_EQ(PinOf(bench, 3, 0).Value, 4294967295.0L);
    const Integer reset = InputNamed(bench.Device(), "|RST");
    bench.Step(2);
    EXPECT_TRUE(fake.CallsOf("cbCLoad32").empty());
    bench.SetInput(reset, true);
    bench.Step(2);
    bench.SetInput(reset, false);
    bench.Step(2);
    EXPECT_EQ(fake.CallsOf("cbCLoad32"), (TCalls{"cbCLoad32(0,1,0)"}));
    EXPECT_EQ(fake.CallsOf("cbCIn32").size(), 7u);
    bench.Stop();
}

// A wrapped tick count does not hold the readings back for 49 days, and a
// clock set back restarts the second.
TEST_F(RedLabTempTest, WrappedTickCountRestartsTheSecond)
{
    TDriverBench bench("TPMD_Temp", "cbw32");
    bench.Clock().SetTickCount(0xFFFFFFFFu - 400);
    Start(bench);
    TFakeVendorState& fake = bench.Fake<TUniLab>();
    StepAt(bench, 600);
    EXPECT_LT(GetTickCount(), 1000u);
    EXPECT_TRUE(fake.CallsOf("cbTIn").empty());
    StepAt(bench, 1000);
    EXPECT_EQ(fake.CallsOf("cbTIn").size(), 10u);
    bench.Clock().SetTickCount(5000);
    bench.Step();
    start_ = 5001;
    StepAt(bench, 999);
    EXPECT_EQ(fake.CallsOf("cbTIn").size(), 10u);
    StepAt(bench, 1000);
    EXPECT_EQ(fake.CallsOf("cbTIn").size(), 20u);
    bench.Stop();
}

// What the library answers is outside data: an error code, a missing entry
// or a value that is no number leaves the channel as it was.
TEST_F(RedLabTempTest, FailedOrStrangeReadingsKeepTheValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* Case;
        const char* Library;
        std::vector<std::int64_t> Errors;
        std::vector<std::int64_t> Values;
    } cases[] = {
        {"error code", "cbw32", {7}, {FakeRealReply(99)}},
        {"not a number", "cbw32", {}, {FakeRealReply(nan)}},
        {"infinite", "cbw32", {}, {FakeRealReply(-inf)}},
        {"no cbTIn", "cbw32WithoutTIn", {}, {FakeRealReply(99)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TDriverBench bench("TPMD_RLTempAI", c.Library);
        Start(bench);
        PinOf(bench, 0, 0).Value = 21;
        PinOf(bench, 3, 0).Value = 12;
        auto& fake = bench.Fake<TUniLab>();
        for (auto e : c.Errors) {
            fake.Replies["cbTIn"].push_back(e);
            fake.Replies["cbCIn32"].push_back(e);
        }
        for (auto v : c.Values)
            fake.Replies["cbTIn.value"].push_back(v);
        bench.Script<TUniLab>("cbCIn32.count", {77});
        StepAt(bench, 1000);
        EXPECT_EQ(PinOf(bench, 0, 0).Value, 21);
        EXPECT_FALSE(std::isnan(double(PinOf(bench, 0, 1).Value)));
        EXPECT_EQ(PinOf(bench, 3, 0).Value, c.Errors.empty() ? 77 : 12);
        bench.Stop();
    }
}

// Without the library: placed silently, no settings, a warning at each start.
TEST_F(RedLabTempTest, WithoutTheLibrary)
{
    for (const char* model : {"TPMD_Temp", "TPMD_RL5201", "TPMD_RL5203", "TPMD_RLTempAI"}) {
        SCOPED_TRACE(model);
        TDriverBench bench(model);
        const AnsiString name = bench.Device().PortName;
        EXPECT_TRUE(bench.Boxes().empty());
        EXPECT_EQ(bench.Settings(TDriverBench::Ok), 2);
        EXPECT_TRUE(bench.LastRows.empty());
        EXPECT_EQ(bench.DriverMissing(name), 1);
        bench.Start();
        PinOf(bench, 0, 0).Value = 3;
        EXPECT_EQ(bench.DriverMissing(name), 2);
        bench.Clock().AdvanceMs(2000);
        bench.Step(3);
        EXPECT_EQ(PinOf(bench, 0, 0).Value, 3);
        bench.Stop();
    }
}

// The board row; the connection key carries the board number.
TEST_F(RedLabTempTest, BoardNumberRowAndRecord)
{
    TDriverBench bench("TPMD_Temp", "cbw32");
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set(AnsiString("Gerät"_ansi) + " (InstaCal Bd#)", 5); });
    const auto board = std::find_if(bench.LastRows.begin(), bench.LastRows.end(), [](const TSettingsRow& row) {
        return row.Caption == AnsiString("Gerät"_ansi) + " (InstaCal Bd#)";
    });
    ASSERT_NE(board, bench.LastRows.end());
    EXPECT_EQ(board->Items.size(), 128u);
    EXPECT_EQ(board->Items[127], "Board #127");
    EXPECT_EQ(bench.Device().Address, 5);
    EXPECT_EQ(bench.Device().Ports[1]->Address, 5);
    EXPECT_TRUE(bench.CancelRestores([](TSettingsPage& page) { page.Set(AnsiString("Gerät"_ansi) + " (InstaCal Bd#)", 9); }));
    EXPECT_TRUE(bench.RecordReadsBack());
    // A record whose temperature channels say otherwise: they stay temperatures.
    PinOf(bench, 0, 4).ChannelMode = 0;
    const auto record = bench.Record();
    bench.ReadRecord(record);
    for (const auto& pin : PortOf(bench, 0).Pins)
        EXPECT_EQ(pin->ChannelMode, 2);
}

} // namespace
