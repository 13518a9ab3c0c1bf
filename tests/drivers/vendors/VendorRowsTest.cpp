// Every device class of the other vendors' families: its record reads back
// byte for byte and is the device-record fuzz target's seed; without the
// library a start warns and the device does not run; a board that is not
// attached leaves it stopped without a word.
#include "drivers/vendors/VendorFamilies.h"
#include "drivers/vendors/etdl/DLL_ETDL.h"
#include "drivers/vendors/fischertechnik/IO_RoboInterface.h"
#include "drivers/vendors/hygrosens/DLL_HygrosensUSB.h"
#include "drivers/vendors/iowarrior/IO_IOWarrior.h"
#include "drivers/vendors/meilhaus/DLL_Meilhaus.h"
#include "drivers/vendors/meilhaus/DLL_UniLab.h"
#include "drivers/vendors/wasco/DLL_Wasco.h"
#include "fakes/FakeD2xx.h"
#include "hardware/framework/DeviceRow.h"
#include "platform/DLL_KlibDrv.h"
#include "platform/DLL_TVicPort.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>

namespace {

// The main window frees the libraries it names, in its order, before the
// others: each binding keeps its place, a counter binding its card library's,
// the two port-access libraries one place.
TEST(VendorRowsTest, TheMainWindowsLibrariesKeepItsReleaseOrder)
{
    const struct {
        const char* Dll;
        std::size_t Place;
    } order[] = {
        {TUsb8IoExports::DllName, ReleasePlace<TUsb8IoExports>},
        {TUsb32IoExports::DllName, ReleasePlace<TUsb32IoExports>},
        {TMe4000Exports::DllName, ReleasePlace<TMe4000Exports>},
        {TMe4000CounterExports::DllName, ReleasePlace<TMe4000CounterExports>},
        {TMe630Exports::DllName, ReleasePlace<TMe630Exports>},
        {TMe9xExports::DllName, ReleasePlace<TMe9xExports>},
        {TMe1400Exports::DllName, ReleasePlace<TMe1400Exports>},
        {TMe1400CounterExports::DllName, ReleasePlace<TMe1400CounterExports>},
        {TMe8100Exports::DllName, ReleasePlace<TMe8100Exports>},
        {TMe8100CounterExports::DllName, ReleasePlace<TMe8100CounterExports>},
        {TUniLabExports::DllName, ReleasePlace<TUniLabExports>},
        {TWascoExports::DllName, ReleasePlace<TWascoExports>},
        {TIOWKitExports::DllName, ReleasePlace<TIOWKitExports>},
        {TEtdlExports::DllName, ReleasePlace<TEtdlExports>},
        {TTVicPortExports::DllName, ReleasePlace<TTVicPortExports>},
        {TKlibDrvExports::DllName, ReleasePlace<TKlibDrvExports>},
    };
    // Places 5 and 14, the gradient fill and the FTDI layer, have no binding.
    const char* const names[] = {"cbw32.dll",  "ME4000.dll", "ME630.dll",  "ME9x_32.dll", nullptr,
                                 "iowkit.dll", "ME1400.dll", "ME8100.dll", "USB8IO.DLL",  "USB32IO.DLL",
                                 "Wasco.dll",  "ETDL.dll",   nullptr,      nullptr};
    for (const auto& binding : order) {
        SCOPED_TRACE(binding.Dll);
        ASSERT_GE(binding.Place, 1u);
        ASSERT_LE(binding.Place, std::size(names));
        if (binding.Place == ReleasePortAccess)
            continue;
        ASSERT_NE(names[binding.Place - 1], nullptr);
        EXPECT_STREQ(names[binding.Place - 1], binding.Dll);
    }
    EXPECT_EQ(ReleasePlace<TTVicPortExports>, 13u);
    EXPECT_EQ(ReleasePlace<TKlibDrvExports>, 13u);
    EXPECT_EQ(ReleaseGradient, 5u);
    EXPECT_EQ(ReleaseFtd2xx, 14u);
    EXPECT_EQ(ReleasePlace<TUsb8IoAddExports>, 0u);
    EXPECT_EQ(ReleasePlace<TMe1000Exports>, 0u);
}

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
