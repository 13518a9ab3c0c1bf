// Every instrument device class: its record reads back byte for byte, and the
// device-record fuzz target has its record as a seed (the stored layout).
#include "drivers/instruments/DriverInstrumentFamilies.h"
#include "hardware/framework/DeviceRow.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

namespace {

TEST(InstrumentRowsTest, RecordsReadBackAndAreFuzzSeeds)
{
    TDriverBench::RegisterRows(DriverInstrumentDeviceRows());
    for (const TDeviceRow* row : DriverInstrumentDeviceRows()) {
        SCOPED_TRACE(row->Class.Name);
        TDriverBench bench(row->Class.Name);
        EXPECT_STREQ(bench.Device().ClassName(), row->Class.Name);
        EXPECT_TRUE(bench.RecordReadsBack());
    }
    CheckDeviceRecordSeeds(DriverInstrumentDeviceRows());
}

} // namespace
