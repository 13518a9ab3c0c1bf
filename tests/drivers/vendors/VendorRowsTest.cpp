// Every device class of the other makers' families: its record reads back
// byte for byte, and the device-record fuzz target has its record as a seed.
#include "drivers/vendors/VendorFamilies.h"
#include "hardware/framework/DeviceRow.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

namespace {

TEST(VendorRowsTest, RecordsReadBackAndAreFuzzSeeds)
{
    TDriverBench::RegisterRows(VendorDeviceRows());
    for (const TDeviceRow* row : VendorDeviceRows()) {
        SCOPED_TRACE(row->Class.Name);
        TDriverBench bench(row->Class.Name);
        EXPECT_STREQ(bench.Device().ClassName(), row->Class.Name);
        EXPECT_TRUE(bench.RecordReadsBack());
    }
    CheckDeviceRecordSeeds(VendorDeviceRows());
}

} // namespace
