// Every device of the maker's own families without its library: the warning
// with the device's name when its settings open (which still show) and at
// each start; the device then does nothing and the run goes on.
#include "QuorinTestSupport.h"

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
