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
void ReleaseC() { released += "C"; }

// The port library's list bound as found: a library may lack entries.
ZK_VENDOR_EXPORTS_AS_FOUND(TPortAsFoundExports, "TVicPort.dll", TVICPORT_EXPORTS);
using TPortAsFound = TVendorLibrary<TPortAsFoundExports>;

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

// The libraries the main window frees by name go first, by their places in
// its order, the others after them in the order they were loaded.
TEST(VendorLibrariesTest, TheMainWindowsLibrariesAreReleasedInItsOrderBeforeTheOthers)
{
    released.clear();
    AddVendorLibrary(ReleaseA);
    AddVendorLibrary(ReleaseB, 8);
    AddVendorLibrary(ReleaseC, 1);
    ReleaseVendorLibraries();
    EXPECT_EQ(released, "CBA");
}

// A library that lacks an export: refused by a binding that needs every one,
// bound by one that takes what it finds, whose call through the empty entry
// is a failed call instead of a jump through null.
TEST(VendorLibrariesTest, ALibraryLackingAnExportIsBoundAsFoundAndItsEmptyEntryFailsTheCall)
{
    SetProgramFolder(ZK_FAKE_PORT_LIBRARIES "/TVicPortWithoutWordRead/");
    EXPECT_FALSE(TTVicPort::Load());
    EXPECT_EQ(TTVicPort::Entries().ReadPort, nullptr);
    ASSERT_TRUE(TPortAsFound::Load());
    EXPECT_EQ(TPortAsFound::Entries().ReadPortW, nullptr);
    EXPECT_NE(TPortAsFound::Entries().ReadPort, nullptr);
    EXPECT_TRUE(TPortAsFound::Call(&TPortAsFoundExports::WritePortW, Word(0x300), Word(0x1234)));
    EXPECT_EQ(TPortAsFound::Call(&TPortAsFoundExports::ReadPort, Word(0x301)), std::optional<Byte>(0x12));
    EXPECT_EQ(TPortAsFound::Call(&TPortAsFoundExports::ReadPortW, Word(0x300)), std::nullopt);
    ReleaseVendorLibraries();
    EXPECT_FALSE(TPortAsFound::Loaded());
    EXPECT_FALSE(TPortAsFound::Call(&TPortAsFoundExports::WritePortW, Word(0x300), Word(0)));
    EXPECT_EQ(TPortAsFound::Call(&TPortAsFoundExports::ReadPort, Word(0x301)), std::nullopt);
    SetProgramFolder("");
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
