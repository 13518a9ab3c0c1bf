// Every device class of the maker's module families: its record reads back
// byte for byte, and the device-record fuzz target has its record as a seed.
#include "drivers/quorin/QuorinFamilies.h"
#include "hardware/framework/DeviceRow.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

namespace {

TEST(QuorinRowsTest, RecordsReadBackAndAreFuzzSeeds)
{
    TDriverBench::RegisterRows(QuorinDeviceRows());
    for (const TDeviceRow* row : QuorinDeviceRows()) {
        SCOPED_TRACE(row->Class.Name);
        TDriverBench bench(row->Class.Name);
        EXPECT_STREQ(bench.Device().ClassName(), row->Class.Name);
        EXPECT_TRUE(bench.RecordReadsBack());
    }
    CheckDeviceRecordSeeds(QuorinDeviceRows());
}

TEST(QuorinRowsTest, SettingsAndSymbolsToLookAt)
{
    TDriverBench::RegisterRows(QuorinDeviceRows());
    if (!LookAtRows(QuorinDeviceRows()))
        GTEST_SKIP() << "ZK_LOOK_DIR not set";
}

} // namespace
