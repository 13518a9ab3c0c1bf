// The choice of the direct port backend from what the machine and the
// process allow, the parallel-port devices as a backend, and the port
// libraries bound by name (the fake ones built beside the tests). No test
// here opens a real port.
#include "platform/PortIO.h"

#include "platform/Paths.h"
#include "platform/VendorLibraries.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

// Each fake library has a subfolder of its own name here, as in KlibDrv/libKlibDrv.so.
constexpr const char* FakeLibraries = ZK_FAKE_PORT_LIBRARIES;

// Makes the folders on the way and replaces earlier content, which the status cases below rely on
// when they reuse one name. The file is closed on return, so the code under test reads all of it.
void WriteFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

TEST(PortIOChoice, InstructionsNeedTheRawIoRightElseTheParallelPortDevices)
{
    // Instructions win wherever both the processor and the right allow them, even beside parallel
    // ports. With either one lacking, the devices are the fallback, and without devices nothing is
    // left.
    const struct {
        bool Instructions, RawIo, ParallelPorts;
        TPortIOKind Kind;
    } cases[] = {
        {true, true, true, TPortIOKind::PortInstructions},
        {true, true, false, TPortIOKind::PortInstructions},
        {true, false, true, TPortIOKind::ParallelPortDevices},
        {false, true, true, TPortIOKind::ParallelPortDevices},
        {true, false, false, TPortIOKind::None},
        {false, true, false, TPortIOKind::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChoosePortIO(c.Instructions, c.RawIo, c.ParallelPorts), c.Kind)
            << c.Instructions << c.RawIo << c.ParallelPorts;
}

TEST(PortIOChoice, TheRawIoRightIsBit17OfTheEffectiveCapabilities)
{
    QTemporaryDir folder;
    // Bit 17 is 20000h. The mask 1ffffh fills bits 0 to 16 and so falls just short, and a full
    // CapBnd line after it does not help. CapPrm alone does not count, and a mask that is no hex
    // number means no right.
    const struct {
        const char* Status;
        bool RawIo;
    } cases[] = {
        {"Name:\tx\nCapEff:\t000001ffffffffff\n", true},
        {"CapEff:\t0000000000020000\n", true},
        {"CapEff:\t000000000001ffff\nCapBnd:\t000001ffffffffff\n", false},
        {"CapPrm:\t0000000000020000\n", false},
        {"CapEff:\tzz\n", false},
    };
    for (const auto& c : cases) {
        const QString path = folder.filePath(QStringLiteral("status"));
        WriteFile(path, c.Status);
        EXPECT_EQ(HasRawIoCapability(path.toStdString()), c.RawIo) << c.Status;
    }
    // A status file that cannot be read also means no right.
    EXPECT_FALSE(HasRawIoCapability(folder.filePath(QStringLiteral("missing")).toStdString()));
}

TEST(PortIOChoice, ParallelPortsAreListedByNumberWithTheirBase)
{
    QTemporaryDir folder;
    // The first number is the base, in decimal: 632 is 278h, and 888 below is 378h. The second
    // number does not show in the result.
    WriteFile(folder.filePath(QStringLiteral("parport10/base-addr")), "632\t1656\n");
    WriteFile(folder.filePath(QStringLiteral("parport0/base-addr")), "888\t1912\n");
    WriteFile(folder.filePath(QStringLiteral("parport2/base-addr")), "junk\n");
    WriteFile(folder.filePath(QStringLiteral("parport3/other")), "1\n");
    WriteFile(folder.filePath(QStringLiteral("default/timeslice")), "200\n");
    const std::vector<TParallelPort> ports = ParallelPorts(folder.path().toStdString());
    // Three of the five folders drop out: one with an unreadable base, one without a base-addr
    // file and one that is no parport. The ASSERT guards the indexing below.
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[0].Device, "/dev/parport0");
    EXPECT_EQ(ports[0].Base, 0x378);
    EXPECT_EQ(ports[1].Device, "/dev/parport10");
    EXPECT_EQ(ports[1].Base, 0x278);
    EXPECT_TRUE(ParallelPorts(folder.filePath(QStringLiteral("none")).toStdString()).empty());
}

TEST(PortIOChoice, TheParallelPortDevicesOpenOnlyTheirOwnRegisters)
{
    QTemporaryDir folder;
    // A file is no parallel-port device: the claim fails with its error.
    const QString file = folder.filePath(QStringLiteral("parport0"));
    WriteFile(file, "");
    // One device with base 378h, so its eight registers are 378h to 37Fh.
    const std::unique_ptr<TPortIO> io = ParallelPortIO({{file.toStdString(), 0x378}});
    EXPECT_EQ(io->SetAccess(0x3F8, 0x3FF, true), ENXIO);
    // The range starts inside at 37Eh but ends at 381h; it is refused whole, not cut to the part
    // that fits.
    EXPECT_EQ(io->SetAccess(0x37E, 0x381, true), ENXIO);   // past the eight registers
    // This range fits, so the file is opened, and only the request to claim it as a port fails.
    EXPECT_EQ(io->SetAccess(0x378, 0x37A, true), ENOTTY);
    // The last port lies below the first, so there is nothing to open and nothing to fail, even on
    // this false device.
    EXPECT_EQ(io->SetAccess(0x379, 0x378, true), 0);       // empty
    // Nothing opened: reads give FFh, writes do nothing.
    EXPECT_EQ(io->InByte(0x378), 0xFF);
    io->OutByte(0x378, 0x12);
    const std::unique_ptr<TPortIO> missing = ParallelPortIO({{folder.filePath("nothing").toStdString(), 0x378}});
    EXPECT_EQ(missing->SetAccess(0x378, 0x378, true), ENOENT);
}

// The kernel calls the port instructions made, and the answer of the next
// iopl (0, or an error number the kernel refuses with).
std::vector<std::string> KernelPortCalls;
// The recorders are plain functions and can carry no state of their own, so both variables are
// global and the test resets them before use.
int KernelIoplRefusal = 0;

int RecordIoperm(unsigned long from, unsigned long count, int turnOn)
{
    // Numbers are recorded in decimal: port 378h appears as 888.
    KernelPortCalls.push_back("ioperm(" + std::to_string(from) + "," + std::to_string(count) + "," +
                              std::to_string(turnOn) + ")");
    return 0;
}

int RecordIopl(int level)
{
    KernelPortCalls.push_back("iopl(" + std::to_string(level) + ")");
    // Answers as the system call does: -1 with the reason in errno, or 0.
    errno = KernelIoplRefusal;
    return KernelIoplRefusal ? -1 : 0;
}

TEST(PortIOChoice, PortsAboveTheIopermRangeTakeThePrivilegeLevelWhileAnyIsOpen)
{
    KernelPortCalls.clear();
    KernelIoplRefusal = 0;
    const std::unique_ptr<TPortIO> io = PortInstructionsIO({&RecordIoperm, &RecordIopl});
    // A null backend means the processor has no such instructions, so there is nothing to test.
    if (!io)
        GTEST_SKIP() << "no port instructions on this processor";
    EXPECT_EQ(io->SetAccess(0x378, 0x37A, true), 0);
    // ioperm covers ports up to 3FFh only, so this range raises the privilege level instead.
    EXPECT_EQ(io->SetAccess(0xC000, 0xC03C, true), 0);
    // The range is split: 3FEh and 3FFh go to ioperm as (1022,2), while 400h and 401h need the
    // level, which is already held, so no second iopl follows.
    EXPECT_EQ(io->SetAccess(0x3FE, 0x401, true), 0);      // across the edge
    EXPECT_EQ(io->SetAccess(0xC000, 0xC03C, false), 0);   // 0x400, 0x401 still open
    // This closes the last ports above 3FFh, so the level drops to 0. A level dropped earlier
    // would have cut off 400h and 401h while still open.
    EXPECT_EQ(io->SetAccess(0x3FE, 0x401, false), 0);
    EXPECT_EQ(KernelPortCalls, (std::vector<std::string>{"ioperm(888,3,1)", "iopl(3)", "ioperm(1022,2,1)",
                                                         "ioperm(1022,2,0)", "iopl(0)"}));
    // Without the right the kernel refuses the level: the range is refused.
    KernelPortCalls.clear();
    KernelIoplRefusal = EPERM;
    EXPECT_EQ(io->SetAccess(0xC000, 0xC03C, true), EPERM);
    KernelIoplRefusal = 0;
    // The refused range was not counted as open, so closing it makes no iopl(0) call.
    EXPECT_EQ(io->SetAccess(0xC000, 0xC03C, false), 0);
    EXPECT_EQ(KernelPortCalls, (std::vector<std::string>{"iopl(3)"}));
}

class PortLibraryTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so neither a bound library nor the program folder, both kept
    // for the whole process, reaches the next test.
    void TearDown() override
    {
        UnloadPortDll();
        SetProgramFolder("");
    }
};

TEST_F(PortLibraryTest, TVicPortIsBoundFirstThenKlibDrvThenNone)
{
    QTemporaryDir both;
    // The copies get names in small letters, such as libtvicport.so, so binding them also depends
    // on a search that ignores letter case.
    for (const char* name : {"TVicPort", "KlibDrv"})
        ASSERT_TRUE(QFile::copy(QStringLiteral("%1/%2/lib%2.so").arg(FakeLibraries, name),
                                both.filePath(QStringLiteral("lib%1.so").arg(name).toLower())));
    const struct {
        QString Folder;
        const char* Exported;   // an entry point only the bound library has
    } cases[] = {
        {both.path(), "OpenTVicPort"},
        {QStringLiteral("%1/KlibDrv").arg(FakeLibraries), "OpenTVicHW32"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Exported);
        SetProgramFolder(c.Folder.toStdString() + "/");
        ASSERT_TRUE(LoadPortDll());
        TPortIO* library = PortDll();
        ASSERT_NE(library, nullptr);
        EXPECT_TRUE(LoadPortDll());
        EXPECT_EQ(PortDll(), library);   // bound once
        EXPECT_EQ(library->SetAccess(0, 0xFFFF, true), 0);
        // The low byte 34h goes to port 300h and the high byte 12h to 301h, which the byte read
        // next confirms.
        library->OutWord(0x300, 0x1234);
        EXPECT_EQ(library->InByte(0x301), 0x12);
        EXPECT_EQ(library->InWord(0x300), 0x1234);
        EXPECT_EQ(library->SetAccess(0, 0xFFFF, false), 0);
        // The library is released with the others at the end.
        ReleaseVendorLibraries();
        // The pointer must be gone as well; otherwise the next case would get the released library
        // instead of binding its own.
        EXPECT_EQ(PortDll(), nullptr);
    }
    QTemporaryDir empty;
    SetProgramFolder(empty.path().toStdString() + "/");
    EXPECT_FALSE(LoadPortDll());
    EXPECT_EQ(PortDll(), nullptr);
}

TEST_F(PortLibraryTest, ALibraryMissingAnEntryPointBindsNothing)
{
    // The KlibDrv fake under the other library's name lacks its entry points.
    QTemporaryDir folder;
    // The copy has no lib in front: a library asked for as TVicPort.dll is found as TVicPort.so
    // too.
    ASSERT_TRUE(QFile::copy(QStringLiteral("%1/KlibDrv/libKlibDrv.so").arg(FakeLibraries),
                            folder.filePath(QStringLiteral("TVicPort.so"))));
    SetProgramFolder(folder.path().toStdString() + "/");
    void* handle = LoadVendorLibrary("TVicPort.dll");
    ASSERT_NE(handle, nullptr);
    void (*found)() = nullptr;
    void (*missing)() = nullptr;
    // The fake has GetPortByte but not ReadPort.
    const TVendorExport exports[] = {{"GetPortByte", ExportSlot(found)}, {"ReadPort", ExportSlot(missing)}};
    EXPECT_FALSE(BindVendorExports(handle, exports));
    // Binding is all or nothing: the pointer whose name does exist stays null too, so a caller
    // never holds half a library.
    EXPECT_EQ(found, nullptr);
    // With the list cut to its first entry the same handle binds, so the failure above came from
    // the missing name alone.
    EXPECT_TRUE(BindVendorExports(handle, std::span(exports, 1)));
    EXPECT_NE(found, nullptr);
    FreeVendorLibrary(handle);
    EXPECT_EQ(LoadVendorLibrary("Missing.dll"), nullptr);
}

// A maker's driver file is found by the same rule as a library of its own name.
TEST_F(PortLibraryTest, ADriverFileIsFoundLikeALibrary)
{
    // The ending .drv is replaced by .so, not kept before it, and its letter case does not matter.
    // The unknown ending .drx is not treated this way.
    const struct {
        const char* File;
        const char* Asked;
        bool Found;
    } cases[] = {{"libB32E.so", "B32E.drv", true},
                 {"B32E.so", "b32e.DRV", true},
                 {"libB32E.drv.so", "B32E.drv", false},
                 {"libB32E.so", "B32E.drx", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File + std::string(" ") + c.Asked);
        // A new folder for each case keeps the copy of the case before from being found.
        QTemporaryDir folder;
        ASSERT_TRUE(QFile::copy(QStringLiteral("%1/KlibDrv/libKlibDrv.so").arg(FakeLibraries),
                                folder.filePath(QString::fromLatin1(c.File))));
        SetProgramFolder(folder.path().toStdString() + "/");
        void* handle = LoadVendorLibrary(c.Asked);
        EXPECT_EQ(handle != nullptr, c.Found);
        // The cases that find nothing come here with a null handle.
        FreeVendorLibrary(handle);
    }
}

} // namespace
