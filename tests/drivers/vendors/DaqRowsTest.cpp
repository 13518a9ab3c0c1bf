// Every device class of the vendor-library families: its record reads back
// byte for byte, and the device-record fuzz target has its record as a seed.
#include "drivers/vendors/DaqFamilies.h"
#include "hardware/framework/DeviceRow.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

namespace {

TEST(DaqRowsTest, RecordsReadBackAndAreFuzzSeeds)
{
    TDriverBench::RegisterRows(DaqDeviceRows());
    for (const TDeviceRow* row : DaqDeviceRows()) {
        SCOPED_TRACE(row->Class.Name);
        TDriverBench bench(row->Class.Name);
        EXPECT_STREQ(bench.Device().ClassName(), row->Class.Name);
        EXPECT_TRUE(bench.RecordReadsBack());
    }
    CheckDeviceRecordSeeds(DaqDeviceRows());
}

TEST(DaqRowsTest, SettingsAndSymbolsToLookAt)
{
    TDriverBench::RegisterRows(DaqDeviceRows());
    // The Universal Library's boxes refuse their page without it.
    if (!LookAtRows(DaqDeviceRows(), "cbw32"))
        GTEST_SKIP() << "ZK_LOOK_DIR not set";
}

} // namespace
