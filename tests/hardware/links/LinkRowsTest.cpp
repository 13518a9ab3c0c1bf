// Every link device class: the device-record fuzz target has its record as a
// seed, so a record that starts writing another field shows here.
#include "hardware/links/LinkFamilies.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

namespace {

TEST(LinkRowsTest, RecordsAreFuzzSeeds)
{
    TDriverBench::RegisterRows(LinkDeviceRows());
    CheckDeviceRecordSeeds(LinkDeviceRows());
}

} // namespace
