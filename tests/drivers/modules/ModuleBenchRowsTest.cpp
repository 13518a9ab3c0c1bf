// Every module class tested on the bench: its record reads back byte for
// byte and is the device-record fuzz target's seed, a start without a port
// steps without a word, and its settings page and symbol to look at.
#include "ModuleBenchSupport.h"

namespace {

class ModuleBenchRowsTest : public ModuleBenchTest {};

TEST_F(ModuleBenchRowsTest, RecordsReadBackAndAreFuzzSeeds)
{
    for (const TDeviceRow* row : BenchModuleRows()) {
        SCOPED_TRACE(row->Class.Name);
        TDriverBench bench(row->Class.Name);
        EXPECT_STREQ(bench.Device().ClassName(), row->Class.Name);
        EXPECT_TRUE(bench.RecordReadsBack());
    }
    CheckDeviceRecordSeeds(BenchModuleRows());
}

TEST_F(ModuleBenchRowsTest, WithoutAPortTheDevicesStepQuietly)
{
    for (const TDeviceRow* row : BenchModuleRows()) {
        SCOPED_TRACE(row->Class.Name);
        TDriverBench bench(row->Class.Name);
        bench.Start();
        bench.Step(50);
        bench.Stop();
        EXPECT_TRUE(bench.Boxes().empty());
    }
}

TEST_F(ModuleBenchRowsTest, SettingsAndSymbolsToLookAt)
{
    if (!LookAtRows(BenchModuleRows()))
        GTEST_SKIP() << "ZK_LOOK_DIR not set";
}

} // namespace
