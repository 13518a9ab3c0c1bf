// Every link device class: a fresh device's record reads back into a fresh
// object that writes the same bytes, and the device-record fuzz target has
// its record as a seed, so a record that starts writing another field shows here.
#include "hardware/links/IO_ModbusList.h"
#include "hardware/links/LinkFamilies.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

namespace {

TEST(LinkRowsTest, RecordsReadBackAndAreFuzzSeeds)
{
    TDriverBench::RegisterRows(LinkDeviceRows());
    for (const TDeviceRow* row : LinkDeviceRows()) {
        SCOPED_TRACE(row->Class.Name);
        TDriverBench bench(row->Class.Name);
        EXPECT_STREQ(bench.Device().ClassName(), row->Class.Name);
        // The request list takes the name its presets give on every read.
        if (auto* list = dynamic_cast<TModbusList*>(&bench.Device()))
            list->PortName = list->BiboName();
        EXPECT_TRUE(bench.RecordReadsBack());
    }
    CheckDeviceRecordSeeds(LinkDeviceRows());
}

} // namespace
