// Every device class of the vendor-library families: its record reads back
// byte for byte, and the device-record fuzz target has its record as a seed.
// A sheet's OK that changes no setting keeps the channels.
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

// The sheet's OK with the settings that make the channels left as they were
// keeps the channels themselves, with what they hold.
TEST(DaqRowsTest, AnUnchangedSheetKeepsTheChannelsAsTheyAre)
{
    TDriverBench::RegisterRows(DaqDeviceRows());
    const struct {
        const char* Class;
        const char* Library;
    } cases[] = {
        {"TDEDITEC_ReadDI", "delib"},      {"TDEDITEC_WriteDA", "delib"},   {"TQuancom_ReadDI", "QLIB32"},
        {"TQuancom_USBREL8", "QLIB32"},    {"TOpenLayer_DIN", "Oldaapi32"}, {"TOpenLayer_AD", "Oldaapi32"},
        {"TLabJack_U3", "LabJackUD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Class);
        TDriverBench bench(c.Class, c.Library);
        TIOPort& port = *bench.Device().Ports[0];
        const TPin* first = &port.ChannelAt(0);
        const std::size_t pins = port.Pins.size();
        port.ChannelAt(0).SetValue(3);
        bench.Settings(TDriverBench::Ok);
        ASSERT_EQ(port.Pins.size(), pins);
        EXPECT_EQ(&port.ChannelAt(0), first);
        EXPECT_EQ(port.ChannelAt(0).GetValue(), 3);
    }
}

} // namespace
