// Direct access to the x86 I/O ports, one interface over the ways this
// process may reach them: the port instructions after ioperm (x86, with the
// raw-I/O capability), the parallel-port devices of the kernel (ppdev) for
// the registers of the parallel ports present, a vendor's port library bound
// by name, and in tests a simulated port space. The program chooses its
// direct backend once at start; without that choice there is none, so tests
// never reach a real port.
#pragma once

#include "platform/SysTypes.h"

#include <memory>
#include <string_view>
#include <vector>

class TPortIO {
public:
    virtual ~TPortIO() = default;
    // Opens (grant) or closes ports first..last for this process: 0, or the
    // system's error number. Access to a port not open is the caller's fault.
    virtual Integer SetAccess(Word first, Word last, bool grant) = 0;
    virtual Byte InByte(Word port) = 0;
    // Low byte from port, high byte from port + 1.
    virtual Word InWord(Word port) = 0;
    virtual void OutByte(Word port, Byte value) = 0;
    virtual void OutWord(Word port, Word value) = 0;
};

// ---- The direct backend

// nullptr until the program or a test sets one.
TPortIO* DirectPortIO();
void SetDirectPortIO(std::unique_ptr<TPortIO> backend);

// A parallel port of the kernel: its device and its base address.
struct TParallelPort {
    AnsiString Device;   // "/dev/parport0"
    Word Base = 0;
};
// The parallel ports listed below procFolder ("parportN/base-addr"), by number.
std::vector<TParallelPort> ParallelPorts(std::string_view procFolder = "/proc/sys/dev/parport");
// Whether the status file ("/proc/self/status") grants the raw-I/O capability
// that ioperm needs.
bool HasRawIoCapability(std::string_view statusFile = "/proc/self/status");

// The kernel calls behind the port instructions: ioperm opens ports up to
// 0x3FF only; a port above needs the I/O privilege level 3 (iopl), which
// opens every port. Both need the raw-I/O capability.
struct TPortKernel {
    int (*Ioperm)(unsigned long from, unsigned long count, int turnOn);
    int (*Iopl)(int level);
};
// The port instructions over these calls: ioperm for the ports up to 0x3FF,
// the privilege level while any port above is open (taken with the first,
// given back with the last). A call the kernel refuses refuses the range with
// its error number. nullptr where the processor has no port instructions.
std::unique_ptr<TPortIO> PortInstructionsIO(const TPortKernel& kernel);

enum class TPortIOKind { None, PortInstructions, ParallelPortDevices };
// The direct backend this machine allows: the port instructions where they
// exist and the process may open ports, else the parallel-port devices when
// there are any, else none.
TPortIOKind ChoosePortIO(bool portInstructions, bool rawIo, bool parallelPorts);
// The backend ChoosePortIO gives for this process and machine.
std::unique_ptr<TPortIO> SystemPortIO();
// The parallel-port devices as a backend: a range opens when it lies in one
// port's eight registers (base .. base + 7); data, status and control are
// reached through the device, the others read 0xFF and ignore writes.
std::unique_ptr<TPortIO> ParallelPortIO(std::vector<TParallelPort> ports);

// ---- The port library

// Binds "TVicPort.dll", failing that "KlibDrv.dll"; true when one is bound
// (at once when one already is). Its SetAccess(grant) opens the library's
// driver for every port (any range), SetAccess(revoke) closes it.
bool LoadPortDll();
void UnloadPortDll();
// The bound library; nullptr when none is.
TPortIO* PortDll();
