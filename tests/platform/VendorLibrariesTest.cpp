#include "platform/VendorLibraries.h"

#include "platform/DLL_TVicPort.h"
#include "platform/Paths.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

namespace {

std::string released;
void ReleaseA() { released += "A"; }
void ReleaseB() { released += "B"; }

} // namespace

TEST(VendorLibrariesTest, EachLoadedLibraryIsReleasedOnceInLoadOrder)
{
    released.clear();
    AddVendorLibrary(ReleaseB);
    AddVendorLibrary(ReleaseA);
    AddVendorLibrary(ReleaseB);
    ReleaseVendorLibraries();
    EXPECT_EQ(released, "BA");
    ReleaseVendorLibraries();
    EXPECT_EQ(released, "BA");
    // Loaded again after a release, it is released again.
    AddVendorLibrary(ReleaseA);
    ReleaseVendorLibraries();
    EXPECT_EQ(released, "BAA");
}

// A library from its export list (the fake port library): nothing bound while
// the file is missing, every entry bound by its name once it is there, bound
// once, and released at the end with its entries cleared.
TEST(VendorLibrariesTest, ALibraryFromItsExportListIsBoundOnceAndReleasedAtTheEnd)
{
    QTemporaryDir empty;
    SetProgramFolder(empty.path().toStdString() + "/");
    EXPECT_FALSE(TTVicPort::Load());
    EXPECT_FALSE(TTVicPort::Loaded());
    EXPECT_EQ(TTVicPort::Entries().ReadPort, nullptr);
    SetProgramFolder(ZK_FAKE_PORT_LIBRARIES "/TVicPort/");
    ASSERT_TRUE(TTVicPort::Load());
    EXPECT_TRUE(TTVicPort::Loaded());
    const TTVicPortExports& port = TTVicPort::Entries();
    port.WritePortW(0x300, 0x1234);
    EXPECT_EQ(port.ReadPort(0x301), 0x12);
    EXPECT_EQ(port.ReadPortW(0x300), 0x1234);
    EXPECT_TRUE(TTVicPort::Load());
    // Loaded once, so the release unloads it.
    ReleaseVendorLibraries();
    EXPECT_EQ(dlopen(ZK_FAKE_PORT_LIBRARIES "/TVicPort/libTVicPort.so", RTLD_NOW | RTLD_NOLOAD), nullptr);
    EXPECT_FALSE(TTVicPort::Loaded());
    EXPECT_EQ(port.ReadPort, nullptr);
    EXPECT_EQ(port.WritePortW, nullptr);
    SetProgramFolder("");
}
