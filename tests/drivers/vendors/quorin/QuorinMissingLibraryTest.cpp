// Every device of the maker's own families without its library: the warning
// with the device's name when its settings open (which still show) and at
// each start; the device then does nothing and the run goes on.
#include "QuorinTestSupport.h"
#include "drivers/vendors/quorin/DLL_CH341A.h"
#include "platform/Paths.h"

namespace {

TEST_F(QuorinTest, MissingLibraryWarnsAtTheSettingsAndEachStartAndTheDeviceDoesNothing)
{
    const struct {
        const char* Class;
        const char* Warning;
    } cases[] = {
        {"TQUORIN_DAC", "USB DAC"},       {"TQUORIN_ADC", "USB ADC"}, {"TQUORIN_ADC_PT100", "USB ADC(PT100)"},
        {"TQUORIN_Qyr", "USB Qyr"},       {"TUSBTolva", "USB-Tolva"}, {"TCH341A", "CH341A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Class);
        TDriverBench bench(c.Class);
        bench.Settings(TDriverBench::Cancel);
        EXPECT_EQ(bench.DriverMissing(c.Warning), 1);
        EXPECT_FALSE(bench.LastRows.empty());
        for (Integer i = 0; i < bench.Hardware().InputCount; ++i)
            bench.SetInput(i, i % 2 == 0);
        for (Integer run = 1; run <= 2; ++run) {
            bench.Start();
            EXPECT_EQ(bench.DriverMissing(c.Warning), 1 + run);
            EXPECT_FALSE(bench.Device().Running);
            bench.Step(3);
            for (Integer i = 0; i < bench.Hardware().InputCount; ++i)
                bench.SetInput(i, i % 2 != 0);
            bench.Step(3);
            EXPECT_EQ(bench.IdleSteps, 0);
            bench.Stop();
        }
        EXPECT_EQ(bench.Boxes().size(), 3u);
    }
}

} // namespace

namespace {

// A library that turns up during a run (its settings load it) leaves the
// device that did not start as it is: no transfer, and the stop closes no
// chip it never opened.
TEST_F(QuorinTest, LibraryFoundDuringARunLeavesTheUnstartedDeviceAlone)
{
    TDriverBench bench("TQUORIN_DAC");
    bench.SetInputValue(0, 1.0L);
    bench.Start();
    EXPECT_EQ(bench.DriverMissing("USB DAC"), 1);
    SetProgramFolder(FakeLibraryFolder("CH341DLL"));
    bench.Settings(TDriverBench::Cancel);
    ASSERT_TRUE(TCH341::Loaded());
    bench.Step(3);
    bench.Stop();
    EXPECT_TRUE(bench.Fake<TCH341>().Calls.empty());
    // The next start opens it and sends.
    bench.Start();
    bench.Step();
    bench.Stop();
    EXPECT_EQ(bench.Fake<TCH341>().Calls.size(), 4u);
    EXPECT_EQ(bench.DriverMissing("USB DAC"), 1);
}

} // namespace
