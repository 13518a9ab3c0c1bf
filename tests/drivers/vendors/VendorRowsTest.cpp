// Every device class of the other vendors' families: its record reads back
// byte for byte and is the device-record fuzz target's seed; without the
// library a start warns and the device does not run; a board that is not
// attached leaves it stopped without a word.
#include "drivers/vendors/VendorFamilies.h"
#include "drivers/vendors/fischertechnik/IO_RoboInterface.h"
#include "drivers/vendors/iowarrior/IO_IOWarrior.h"
#include "fakes/FakeD2xx.h"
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

TEST(VendorRowsTest, FtdiBoardsWithoutLibraryOrBoard)
{
    TDriverBench::RegisterRows(VendorDeviceRows());
    for (const char* name : {"TSuper4Rel", "TTop16", "TELV_CSI8"}) {
        SCOPED_TRACE(name);
        for (const bool missing : {true, false}) {
            TFakeD2xx ftdi;
            ftdi.Missing = missing;
            ftdi.Attach("another FTDI device");
            TDriverBench bench(name);
            bench.Device().Address = 1;
            bench.SetInput(0, true);
            bench.Start();
            EXPECT_FALSE(bench.Device().Running);
            bench.Step(300);
            bench.Stop();
            EXPECT_EQ(bench.DriverMissing(bench.Device().PortName), missing ? 1 : 0);
            EXPECT_EQ(bench.Boxes().size(), missing ? 1u : 0u);
            EXPECT_TRUE(ftdi.HandleLog.empty());
            EXPECT_TRUE(ftdi.Board(0).Calls.empty());
        }
    }
}

TEST(VendorRowsTest, SettingsAndSymbolsToLookAt)
{
    TDriverBench::RegisterRows(VendorDeviceRows());
    // The Universal Library's boxes refuse their page without it; the
    // IO-Warriors list the chips of their own library, the ROBO Interface
    // refuses its page without its own.
    if (!LookAtRows(VendorDeviceRows(), "cbw32") || !LookAtRows(WarriorRows(), "iowkit")
        || !LookAtRows(RoboInterfaceRows(), "FTLib"))
        GTEST_SKIP() << "ZK_LOOK_DIR not set";
}

} // namespace
