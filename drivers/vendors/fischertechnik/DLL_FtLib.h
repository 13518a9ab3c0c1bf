// fischertechnik's library "FTLib.dll" of the ROBO Interface. It finds and
// opens an interface and then keeps exchanging the interface's transfer area
// with it on a thread of its own; the step reads and writes that area
// directly. Bound once with the entry points it has (a call through a missing
// one is a failed call) and kept until the program ends. Two entry points
// carry another name in some versions of the library; the calls below take
// whichever the library has.
#pragma once

#include "platform/SysTypes.h"
#include "platform/VendorLibraries.h"

#include <atomic>
#include <cstddef>
#include <optional>

// An interface's handle; 0 is none. Results are 0 on success, else an error code.
#define FTLIB_EXPORTS(X)                                                                                \
    X(InitFtLib, Cardinal, ())                                                                          \
    X(CloseFtLib, Cardinal, ())                                                                         \
    X(InitFtUsbDeviceList, Cardinal, ())                                                                \
    X(GetAnzFtUsbDevice, Cardinal, ())                                                                  \
    X(GetNumFtUsbDevice, Cardinal, ())                                                                  \
    X(GetFtUsbDeviceHandle, Cardinal, (Byte index))                                                     \
    X(GetFtShortNameStrg, const char*, (Cardinal handle))                                               \
    X(GetFtLongNameStrg, const char*, (Cardinal handle))                                                \
    X(OpenFtUsbDevice, Cardinal, (Cardinal handle))                                                     \
    X(SetFtDistanceSensorMode, Cardinal,                                                                \
      (Cardinal handle, Cardinal mode, Cardinal tolerance1, Cardinal tolerance2, Cardinal level1,       \
       Cardinal level2, Cardinal repeat1, Cardinal repeat2))                                            \
    X(SetDistanceSensorMode, Cardinal,                                                                  \
      (Cardinal handle, Cardinal mode, Cardinal tolerance1, Cardinal tolerance2, Cardinal level1,       \
       Cardinal level2, Cardinal repeat1, Cardinal repeat2))                                            \
    X(StartFtTransferArea, Cardinal, (Cardinal handle, void* notification))                             \
    X(GetFtTransferAreaAddress, Byte*, (Cardinal handle))                                               \
    X(StopFtTransferArea, Cardinal, (Cardinal handle))                                                  \
    X(CloseFtDevice, Cardinal, (Cardinal handle))

ZK_VENDOR_EXPORTS_AS_FOUND(TFtLibExports, "FTLib.dll", FTLIB_EXPORTS);
using TFtLib = TVendorLibrary<TFtLibExports>;

// True when "FTLib.dll" is bound (loaded on the first call that finds it).
bool LoadFtLibDll();

// The number of interfaces in the library's list ("GetAnzFtUsbDevice", or
// "GetNumFtUsbDevice" in a library without it); none when it has neither.
std::optional<Cardinal> FtUsbDeviceCount();
// Sets up the distance-sensor inputs of an open interface through
// "SetDistanceSensorMode" where the library has that name, else
// "SetFtDistanceSensorMode"; false when it has neither.
bool SetFtDistanceSensor(Cardinal handle);

// The part of the transfer area the ROBO Interface uses: inputs up to the
// timers, outputs and PWM levels from 0x40.
inline constexpr std::size_t FtTransferAreaSize = 0x70;
inline constexpr std::size_t FtInputsEnd = 0x3C;    // digital, infrared, analogue and timer bytes
inline constexpr std::size_t FtOutputsStart = 0x40;

// The transfer area as both sides use it: the library's exchange thread
// writes the inputs and reads the outputs while the step does the opposite.
// Every byte is read and written alone as a relaxed atomic, so neither side
// ever sees a torn or stale-cached byte and the step takes no lock; a word is
// two such reads, as the library writes it a byte at a time anyway.
class TFtTransferArea {
public:
    TFtTransferArea() = default;
    explicit TFtTransferArea(Byte* bytes) : bytes_(bytes) {}

    explicit operator bool() const { return bytes_ != nullptr; }
    Byte Read(std::size_t offset) const
    {
        return std::atomic_ref<Byte>(bytes_[offset]).load(std::memory_order_relaxed);
    }
    // Low byte first.
    Word ReadWord(std::size_t offset) const { return Word(Read(offset) | Read(offset + 1) << 8); }
    void Write(std::size_t offset, Byte value) const
    {
        std::atomic_ref<Byte>(bytes_[offset]).store(value, std::memory_order_relaxed);
    }

private:
    Byte* bytes_ = nullptr;
};
