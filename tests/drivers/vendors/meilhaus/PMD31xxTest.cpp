// The RedLab PMD 31xx on the fake "cbw32.dll": outputs converted in their
// range and written on change, lines configured at the start and written on
// change, the counter's reset edge, and the library failing or missing.
#include "dialogs/DLG_Default.h"
#include "drivers/vendors/VendorFamilies.h"
#include "drivers/vendors/meilhaus/IO_PMD_31xx.h"
#include "hardware/framework/DLG_PinPort.h"
#include "support/DriverBench.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using TCalls = std::vector<std::string>;

class PMD31xxTest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(VendorDeviceRows()); }

    static TPin& PinOf(TDriverBench& bench, Integer port, Integer pin)
    {
        return *bench.Device().Ports[std::size_t(port)]->Pins[std::size_t(pin)];
    }
    // The pin editor's configure button on a channel; its page filled, OK.
    static void Configure(TDriverBench& bench, Integer port, Integer pin,
                          const std::function<void(TSettingsPage&)>& fill)
    {
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage&) {
            TPinEdit& editor = *PinPortDlg().PinEdit;
            editor.ShowPin(&PinOf(bench, port, pin));
            TFormHook hook({[&](TModalForm& form) {
                auto& dialog = static_cast<TDefault_Dlg&>(form);
                TSettingsPage page(dialog);
                fill(page);
                QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
            }});
            QTest::mouseClick(editor.KonfigBtn, Qt::LeftButton);
            EXPECT_EQ(hook.Shown(), std::vector<AnsiString>{PinOf(bench, port, pin).Description});
        });
    }
};

enum : Integer { ControlPort, CounterPort, OutputPort, LinePort };

TEST_F(PMD31xxTest, Layout)
{
    TDriverBench bench("TPMD_31xx", "cbw32");
    TIOInterface& box = bench.Device();
    EXPECT_EQ(box.PortName, "RedLab PMD 31xx");
    EXPECT_EQ(box.Praefix(), "PMD31xx-");
    ASSERT_EQ(box.Ports.size(), 4u);
    EXPECT_EQ(PinOf(bench, ControlPort, 0).ShortName, "/RES");
    EXPECT_EQ(PinOf(bench, CounterPort, 0).ShortName, "CNT");
    EXPECT_EQ(box.Ports[OutputPort]->Pins.size(), 16u);
    EXPECT_EQ(PinOf(bench, OutputPort, 15).ShortName, "CH15");
    EXPECT_EQ(PinOf(bench, LinePort, 7).ShortName, "DIO7");
    // /RES and the sixteen outputs; the lines are inputs until configured.
    EXPECT_EQ(box.InputCount, 17);
    EXPECT_EQ(bench.Boxes().size(), 0u);
}

// Each range index: its limits and the code the conversion and output take;
// written once per change.
TEST_F(PMD31xxTest, OutputsConvertInTheirRange)
{
    const struct {
        Integer Range;
        Extended Min, Max;
        Integer Code;
    } ranges[] = {{0, 0, 10, 100}, {1, -10, 10, 1}, {2, 0, 20, 204}};
    for (const auto& r : ranges) {
        SCOPED_TRACE(r.Range);
        TDriverBench bench("TPMD_31xx", "cbw32");
        Configure(bench, OutputPort, 5, [&](TSettingsPage& page) { page.Set("Bereich ( InstaCal )", r.Range); });
        TPin& ch5 = PinOf(bench, OutputPort, 5);
        EXPECT_EQ(ch5.DriverInts[2], r.Range);
        EXPECT_EQ(ch5.Min, r.Min);
        EXPECT_EQ(ch5.Max, r.Max);
        EXPECT_TRUE(bench.RecordReadsBack());
        bench.Start();
        TFakeVendorState& fake = bench.Fake<TUniLab>();
        bench.Script<TUniLab>("cbFromEngUnits.count", {4000});
        bench.SetInputValue(InputNamed(bench.Device(), "CH5"), 7.5);
        bench.Step(3);
        const std::string code = std::to_string(r.Code);
        EXPECT_EQ(fake.CallsOf("cbFromEngUnits"), (TCalls{"cbFromEngUnits(0," + code + ",7.5,ptr)"}));
        EXPECT_EQ(fake.CallsOf("cbAOut"), (TCalls{"cbAOut(0,5," + code + ",4000)"}));
        EXPECT_EQ(bench.Reentries, 0);
        bench.Stop();
    }
}

// A conversion that fails sends nothing; the next step tries again.
TEST_F(PMD31xxTest, FailedConversionSendsNothing)
{
    TDriverBench bench("TPMD_31xx", "cbw32");
    bench.Start();
    TFakeVendorState& fake = bench.Fake<TUniLab>();
    bench.Script<TUniLab>("cbFromEngUnits", {3});
    bench.Script<TUniLab>("cbFromEngUnits.count", {9999, 1234});
    bench.SetInputValue(InputNamed(bench.Device(), "CH0"), 2);
    bench.Step();
    EXPECT_TRUE(fake.CallsOf("cbAOut").empty());
    bench.Step(2);
    EXPECT_EQ(fake.CallsOf("cbAOut"), (TCalls{"cbAOut(0,0,100,1234)"}));
    bench.Stop();
}

// A line switched to output is configured at the next start, then written on
// change only; inputs are read every step.
TEST_F(PMD31xxTest, LineDirectionFromThePinDialog)
{
    TDriverBench bench("TPMD_31xx", "cbw32");
    Configure(bench, LinePort, 3, [](TSettingsPage& page) { page.Set("Richtung", 1); });
    EXPECT_EQ(PinOf(bench, LinePort, 3).Direction, PinHardwareOutput);
    TFakeVendorState& fake = bench.Fake<TUniLab>();
    fake.Calls.clear();
    bench.Start();
    TCalls config;
    for (Integer line = 0; line < 8; ++line)
        config.push_back("cbDConfigBit(0,1," + std::to_string(line) + "," + (line == 3 ? "1" : "2") + ")");
    EXPECT_EQ(fake.CallsOf("cbDConfigBit"), config);
    const Integer dio3 = InputNamed(bench.Device(), "DIO3");
    bench.SetInput(dio3, true);
    bench.Step(2);
    bench.SetInput(dio3, false);
    bench.Step(2);
    EXPECT_EQ(fake.CallsOf("cbDBitOut"), (TCalls{"cbDBitOut(0,1,3,1)", "cbDBitOut(0,1,3,0)"}));
    EXPECT_EQ(fake.CallsOf("cbDBitIn").size(), 4u * 7u);
    bench.Stop();
}

// "/RES" low from the start clears nothing; its first falling edge after a
// high level does. A failed count keeps "CNT".
TEST_F(PMD31xxTest, CounterResetsOnTheFallingEdge)
{
    TDriverBench bench("TPMD_31xx", "cbw32");
    bench.Start();
    TFakeVendorState& fake = bench.Fake<TUniLab>();
    bench.Script<TUniLab>("cbCIn32.count", {4294967295, 5});
    bench.Script<TUniLab>("cbCIn32", {0, 2});
    bench.Step();
    EXPECT_EQ(PinOf(bench, CounterPort, 0).Value, 4294967295.0L);
    bench.Step();
    EXPECT_EQ(PinOf(bench, CounterPort, 0).Value, 4294967295.0L);
    bench.Step();
    EXPECT_TRUE(fake.CallsOf("cbCLoad32").empty());
    const Integer reset = InputNamed(bench.Device(), "/RES");
    bench.SetInput(reset, true);
    bench.Step(2);
    bench.SetInput(reset, false);
    bench.Step(2);
    EXPECT_EQ(fake.CallsOf("cbCLoad32"), (TCalls{"cbCLoad32(0,1,0)"}));
    bench.Stop();
    // Low again at the next start: a /RES held low does not clear it.
    fake.Calls.clear();
    bench.Start();
    bench.Step(3);
    EXPECT_TRUE(fake.CallsOf("cbCLoad32").empty());
    bench.Stop();
}

// "/RES" is low only below 2.5: at 2.5 it is high, so going from there to
// 0 is a falling edge.
TEST_F(PMD31xxTest, ResetLevelIsHighFromTwoAndAHalf)
{
    TDriverBench bench("TPMD_31xx", "cbw32");
    bench.Start();
    const Integer reset = InputNamed(bench.Device(), "/RES");
    bench.SetInputValue(reset, 2.5L);
    bench.Step(2);
    bench.SetInputValue(reset, 0.0L);
    bench.Step(2);
    EXPECT_EQ(bench.Fake<TUniLab>().CallsOf("cbCLoad32"), (TCalls{"cbCLoad32(0,1,0)"}));
    bench.Stop();
}

TEST_F(PMD31xxTest, WithoutTheLibrary)
{
    TDriverBench bench("TPMD_31xx");
    EXPECT_TRUE(bench.Boxes().empty());
    EXPECT_EQ(bench.Settings(TDriverBench::Ok), 2);
    EXPECT_TRUE(bench.LastRows.empty());
    EXPECT_EQ(bench.DriverMissing("RedLab PMD 31xx"), 1);
    bench.Start();
    EXPECT_EQ(bench.DriverMissing("RedLab PMD 31xx"), 2);
    bench.SetInputValue(InputNamed(bench.Device(), "CH0"), 2);
    bench.Step(3);
    bench.Stop();
}

} // namespace
