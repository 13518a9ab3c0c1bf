/*
 * Implements TPortIO four ways: port instructions, kernel parallel-port devices and two vendor
 * libraries. Two process-wide slots own the backends in use, one for the direct backend and one
 * for the bound library, and callers get plain pointers that last until the slot changes.
 * SystemPortIO examines the machine and builds a direct backend but does not install it;
 * SetDirectPortIO does that. LoadPortDll fills the other slot. With each backend, SetAccess must
 * grant a port before it is read or written.
 */
#include "platform/PortIO.h"

#include "platform/DLL_KlibDrv.h"
#include "platform/DLL_TVicPort.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#if (defined(__x86_64__) || defined(__i386__)) && __has_include(<sys/io.h>)
#include <sys/io.h>
// Defined as 1 or 0 in either case, because SystemPortIO also passes it as a plain value to
// ChoosePortIO.
#define ZK_PORT_INSTRUCTIONS 1
#else
#define ZK_PORT_INSTRUCTIONS 0
#endif

namespace {

std::unique_ptr<TPortIO>& Direct()
{
    static std::unique_ptr<TPortIO> backend;
    return backend;
}

#if ZK_PORT_INSTRUCTIONS
// IN and OUT after ioperm, or after iopl for the ports above 0x3FF (PCI
// cards lie there); the kernel refuses both without the capability.
class TPortInstructions final : public TPortIO {
public:
    explicit TPortInstructions(const TPortKernel& kernel) : kernel_(kernel) {}
    // The privilege level belongs to the process and not to this object, so it is given back if
    // still held.
    ~TPortInstructions() override
    {
        if (highOpen_ > 0)
            kernel_.Iopl(0);
    }

    // Splits the range at 0x3FF. Granting 0x3F8..0x401 asks ioperm for 8 ports from 0x3F8, then
    // counts 0x400 and 0x401 as high ports, for which the privilege level is needed. An empty
    // range succeeds without a kernel call.
    Integer SetAccess(Word first, Word last, bool grant) override
    {
        if (last < first)
            return 0;
        if (first <= IopermLast) {
            const Word lowLast = std::min<Word>(last, IopermLast);
            if (kernel_.Ioperm(first, static_cast<unsigned long>(lowLast - first) + 1, grant ? 1 : 0) != 0)
                return errno;
        }
        if (last <= IopermLast)
            return 0;
        // Counts only the ports whose state changes, so granting a port twice still needs one
        // revoke. After 0x400..0x403, a grant of 0x402..0x405 changes 2 ports and leaves 6 open.
        Integer changed = 0;
        // The counter is an Integer because a Word would wrap from 0xFFFF to 0 and never pass
        // last.
        for (Integer port = std::max<Integer>(first, IopermLast + 1); port <= last; ++port)
            changed += high_[std::size_t(port - IopermLast - 1)] != grant ? 1 : 0;
        const Integer open = highOpen_ + (grant ? changed : -changed);
        // Asked for before anything is recorded: when the kernel refuses, high_ and highOpen_
        // still describe the state before the call.
        if (highOpen_ == 0 && open > 0 && kernel_.Iopl(3) != 0)
            return errno;
        if (highOpen_ > 0 && open == 0)
            kernel_.Iopl(0);
        for (Integer port = std::max<Integer>(first, IopermLast + 1); port <= last; ++port)
            high_[std::size_t(port - IopermLast - 1)] = grant;
        highOpen_ = open;
        return 0;
    }
    // The processor checks the permission itself: an access to a port not granted ends in a fault
    // signal, not in an error value.
    Byte InByte(Word port) override { return inb(port); }
    Word InWord(Word port) override { return inw(port); }
    // outb and outw of sys/io.h take the value first and the port second, the reverse of this
    // interface.
    void OutByte(Word port, Byte value) override { outb(value, port); }
    void OutWord(Word port, Word value) override { outw(value, port); }

private:
    static constexpr Integer IopermLast = 0x3FF;
    TPortKernel kernel_;
    // Index 0 stands for port 0x400 and the last, 0xFBFF, for port 0xFFFF.
    std::vector<bool> high_ = std::vector<bool>(0x10000 - IopermLast - 1);   // ports above 0x3FF open
    // The number of true entries in high_; the two must change together, since the level is taken
    // and dropped by this count.
    Integer highOpen_ = 0;
};

// Plain functions with the signatures TPortKernel holds, so the real calls are passed in the same
// way as a test's own.
int KernelIoperm(unsigned long from, unsigned long count, int turnOn)
{
    return ioperm(from, count, turnOn);
}

int KernelIopl(int level)
{
    return iopl(level);
}
#endif

// The registers of the parallel ports through their kernel devices. A port's
// device is claimed while any of its registers is open and released with the
// last one, so the port is free for other programs between runs.
class TParallelPortDevices final : public TPortIO {
public:
    explicit TParallelPortDevices(std::vector<TParallelPort> ports) : ports_(std::move(ports)), open_(ports_.size()) {}
    ~TParallelPortDevices() override
    {
        for (TOpen& open : open_)
            Close(open);
    }

    // The whole range must lie within one port's eight registers, otherwise ENXIO and nothing
    // changes. The first register granted opens and claims the device; the last one revoked
    // releases it.
    Integer SetAccess(Word first, Word last, bool grant) override
    {
        if (last < first)
            return 0;
        const std::size_t index = PortOf(first);
        if (index == ports_.size() || PortOf(last) != index)
            return ENXIO;
        TOpen& open = open_[index];
        if (grant && open.Registers == 0) {
            const int fd = ::open(ports_[index].Device.c_str(), O_RDWR | O_CLOEXEC);
            if (fd < 0)
                return errno;
            // ppdev accepts register access only from a descriptor that has claimed the port. When
            // the claim fails, the descriptor is closed and open stays unchanged, so a later grant
            // starts afresh.
            if (ioctl(fd, PPCLAIM) != 0) {
                const int error = errno;
                ::close(fd);
                return error;
            }
            open.Fd = fd;
        }
        // Ends by comparing with last inside the loop: a port based at 0xFFF8 reaches 0xFFFF,
        // where a Word counter would wrap. With base 0x378, granting 0x378..0x37A sets bits 0 to
        // 2, so Registers is 7.
        for (Word port = first;; ++port) {
            const unsigned bit = 1u << (port - ports_[index].Base);
            open.Registers = grant ? (open.Registers | bit) : (open.Registers & ~bit);
            if (port == last)
                break;
        }
        if (open.Registers == 0)
            Close(open);
        return 0;
    }

    Byte InByte(Word port) override
    {
        const TOpen* open = nullptr;
        const Integer reg = Register(port, open);
        // Registers 3 to 7 and a port not open (-1) get request 0. No ioctl is made for them, so
        // open, which may still be null, is not used.
        const int request = reg == 0 ? PPRDATA : reg == 1 ? PPRSTATUS : reg == 2 ? PPRCONTROL : 0;
        unsigned char value = 0xFF;
        if (request && ioctl(open->Fd, request, &value) != 0)
            value = 0xFF;
        return value;
    }
    // The shift binds before the "|": 0x34 at port and 0x12 at port + 1 give 0x1234.
    Word InWord(Word port) override { return Word(InByte(port) | InByte(Word(port + 1)) << 8); }
    // Only data and control are written; the status register is an input, and a port not open is
    // ignored.
    void OutByte(Word port, Byte value) override
    {
        const TOpen* open = nullptr;
        const Integer reg = Register(port, open);
        unsigned char byte = value;
        if (reg == 0)
            ioctl(open->Fd, PPWDATA, &byte);
        else if (reg == 2)
            ioctl(open->Fd, PPWCONTROL, &byte);
    }
    void OutWord(Word port, Word value) override
    {
        OutByte(port, Byte(value));
        OutByte(Word(port + 1), Byte(value >> 8));
    }

private:
    // Between calls, Fd is a claimed device exactly while Registers is not 0.
    struct TOpen {
        int Fd = -1;
        unsigned Registers = 0;   // bit k: base + k is open
    };
    // Releases the claim before closing and then resets the entry, so closing an entry twice, or
    // one never opened, does nothing.
    static void Close(TOpen& open)
    {
        if (open.Fd >= 0) {
            ioctl(open.Fd, PPRELEASE);
            ::close(open.Fd);
        }
        open = TOpen();
    }
    // Gives ports_.size() when no port holds the address, which callers must test before indexing.
    // Base 0x378 covers 0x378 to 0x37F.
    std::size_t PortOf(Word port) const
    {
        for (std::size_t i = 0; i < ports_.size(); ++i)
            if (port >= ports_[i].Base && port - ports_[i].Base < 8)
                return i;
        return ports_.size();
    }
    // The register number of an open port (-1: not open) and its device.
    Integer Register(Word port, const TOpen*& open) const
    {
        const std::size_t index = PortOf(port);
        if (index == ports_.size())
            return -1;
        const Integer reg = port - ports_[index].Base;
        open = &open_[index];
        return open->Fd >= 0 && (open->Registers >> reg & 1) ? reg : -1;
    }

    // Must stay declared before open_, whose size the constructor takes from it. Both use the same
    // index.
    std::vector<TParallelPort> ports_;
    std::vector<TOpen> open_;
};

// ---- The port library

// TVicPort's driver is opened and closed as a whole.
class TTVicPortIO final : public TPortIO {
public:
    // The range is ignored: any grant opens the driver for all ports, and any revoke closes it for
    // all, even if another range was granted before.
    Integer SetAccess(Word, Word, bool grant) override
    {
        if (!grant) {
            TTVicPort::Entries().CloseTVicPort();
            return 0;
        }
        return TTVicPort::Entries().OpenTVicPort() ? 0 : EACCES;
    }
    Byte InByte(Word port) override { return TTVicPort::Entries().ReadPort(port); }
    Word InWord(Word port) override { return TTVicPort::Entries().ReadPortW(port); }
    void OutByte(Word port, Byte value) override { TTVicPort::Entries().WritePort(port, value); }
    void OutWord(Word port, Word value) override { TTVicPort::Entries().WritePortW(port, value); }
};

// KlibDrv's driver is a handle that every access names.
class TKlibDrvIO final : public TPortIO {
public:
    // Calls into the library, so this object must be destroyed while the library is still bound.
    ~TKlibDrvIO() override
    {
        // The library's driver stays open only while a device uses it.
        SetAccess(0, 0, false);
    }

    // A second grant keeps the handle already open, and a revoke without one does nothing.
    Integer SetAccess(Word, Word, bool grant) override
    {
        if (!grant) {
            if (handle_)
                TKlibDrv::Entries().CloseTVicHW32(handle_);
            handle_ = nullptr;
            return 0;
        }
        if (!handle_)
            handle_ = TKlibDrv::Entries().OpenTVicHW32(handle_, "KLibDrv", "KLibDevice0");
        return handle_ ? 0 : EACCES;
    }
    // Without an open driver reads give 0 and writes are dropped, since each call needs the
    // handle.
    Byte InByte(Word port) override { return handle_ ? TKlibDrv::Entries().GetPortByte(handle_, port) : 0; }
    Word InWord(Word port) override { return handle_ ? TKlibDrv::Entries().GetPortWord(handle_, port) : 0; }
    void OutByte(Word port, Byte value) override
    {
        if (handle_)
            TKlibDrv::Entries().SetPortByte(handle_, port, value);
    }
    void OutWord(Word port, Word value) override
    {
        if (handle_)
            TKlibDrv::Entries().SetPortWord(handle_, port, value);
    }

private:
    void* handle_ = nullptr;   // the driver while open
};

std::unique_ptr<TPortIO>& Library()
{
    static std::unique_ptr<TPortIO> library;
    return library;
}

} // namespace

TPortIO* DirectPortIO()
{
    return Direct().get();
}

// The backend replaced is destroyed here, so pointers got earlier from DirectPortIO are no longer
// valid.
void SetDirectPortIO(std::unique_ptr<TPortIO> backend)
{
    Direct() = std::move(backend);
}

std::vector<TParallelPort> ParallelPorts(std::string_view procFolder)
{
    std::vector<TParallelPort> ports;
    const QDir folder(QString::fromLocal8Bit(procFolder.data(), static_cast<qsizetype>(procFolder.size())));
    QStringList names = folder.entryList({QStringLiteral("parport*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    // By number: parport10 after parport9.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        // 7 is the length of "parport"; what follows is the number.
        return a.mid(7).toInt() < b.mid(7).toInt();
    });
    for (const QString& name : names) {
        bool numbered = false;
        name.mid(7).toInt(&numbered);
        QFile file(folder.filePath(name + QStringLiteral("/base-addr")));
        // The pattern also lets through names without a number after "parport"; these are skipped,
        // as are ports whose address cannot be read.
        if (!numbered || !file.open(QIODevice::ReadOnly))
            continue;
        // "888\t1912": the base, then the extended registers.
        bool ok = false;
        const uint base = QString::fromLatin1(file.readLine(64)).split(QRegularExpression(QStringLiteral("\\s+")),
                                                                        Qt::SkipEmptyParts).value(0).toUInt(&ok);
        // The limit keeps all eight registers within a Word: 0xFFF8 + 7 is 0xFFFF. An empty or
        // unreadable line leaves ok false and is skipped.
        if (ok && base > 0 && base <= 0xFFF8)
            ports.push_back({"/dev/" + name.toStdString(), static_cast<Word>(base)});
    }
    return ports;
}

bool HasRawIoCapability(std::string_view statusFile)
{
    QFile file(QString::fromLocal8Bit(statusFile.data(), static_cast<qsizetype>(statusFile.size())));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    constexpr int CapSysRawio = 17;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine(256).trimmed();
        if (!line.startsWith("CapEff:"))
            continue;
        bool ok = false;
        // The value is a hexadecimal mask with one bit for each capability: 0000000000020000
        // shifted right by 17 leaves 1, so raw I/O is granted.
        const qulonglong caps = line.mid(7).trimmed().toULongLong(&ok, 16);
        return ok && (caps >> CapSysRawio & 1);
    }
    return false;
}

// Decides from its three arguments alone, without touching the machine. Port instructions without
// the capability count for nothing: (true, false, true) gives the parallel-port devices.
TPortIOKind ChoosePortIO(bool portInstructions, bool rawIo, bool parallelPorts)
{
    if (portInstructions && rawIo)
        return TPortIOKind::PortInstructions;
    return parallelPorts ? TPortIOKind::ParallelPortDevices : TPortIOKind::None;
}

std::unique_ptr<TPortIO> SystemPortIO()
{
    // Listed before the choice, which depends on whether there are any; the same list then goes to
    // the backend.
    std::vector<TParallelPort> ports = ParallelPorts();
    switch (ChoosePortIO(ZK_PORT_INSTRUCTIONS, HasRawIoCapability(), !ports.empty())) {
    case TPortIOKind::PortInstructions:
#if ZK_PORT_INSTRUCTIONS
        return PortInstructionsIO({&KernelIoperm, &KernelIopl});
#else
        return nullptr;
#endif
    case TPortIOKind::ParallelPortDevices:
        return ParallelPortIO(std::move(ports));
    case TPortIOKind::None:
        break;
    }
    return nullptr;
}

// The backend keeps its own copy of the two function pointers, so kernel may be a temporary, as in
// SystemPortIO.
std::unique_ptr<TPortIO> PortInstructionsIO([[maybe_unused]] const TPortKernel& kernel)
{
#if ZK_PORT_INSTRUCTIONS
    return std::make_unique<TPortInstructions>(kernel);
#else
    return nullptr;
#endif
}

// Opens no device yet; that waits for the first grant.
std::unique_ptr<TPortIO> ParallelPortIO(std::vector<TParallelPort> ports)
{
    return std::make_unique<TParallelPortDevices>(std::move(ports));
}

bool LoadPortDll()
{
    // When neither library loads, the slot stays empty and the next call tries both again. Binding
    // does not open the driver; SetAccess does.
    if (!Library()) {
        if (TTVicPort::Load(UnloadPortDll))
            Library() = std::make_unique<TTVicPortIO>();
        else if (TKlibDrv::Load(UnloadPortDll))
            Library() = std::make_unique<TKlibDrvIO>();
    }
    return Library() != nullptr;
}

void UnloadPortDll()
{
    // The adapter closes the library's driver before the library goes.
    Library().reset();
    // Both are released without asking which one was bound.
    TTVicPort::Release();
    TKlibDrv::Release();
}

// The pointer is borrowed and ends with UnloadPortDll.
TPortIO* PortDll()
{
    return Library().get();
}
