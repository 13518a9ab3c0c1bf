// The FTDI D2XX calls every FTDI board driver makes, over one of three
// backends: the maker's library when it is installed, else libftdi1, or the
// fake of the tests. Handles are 32-bit numbers of this layer (0 = not open),
// one set for every driver whichever loader it calls. Every call answers its
// D2XX status; a call while no backend is loaded, or on a handle that is not
// open, fails with a status instead of jumping anywhere.
//
//   FT_HANDLE handle = 0;
//   if (D2xx::FT_Open(index, &handle) == FT_OK) {
//       D2xx::FT_SetBaudRate(handle, 38400);
//       DWORD written = 0;
//       D2xx::FT_Write(handle, frame, sizeof frame, &written);
//       D2xx::FT_Close(handle);
//   }
#pragma once

#include "platform/SysTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using DWORD = std::uint32_t;
using ULONG = std::uint32_t;
using USHORT = std::uint16_t;
using UCHAR = std::uint8_t;
using FT_STATUS = std::uint32_t;
using FT_HANDLE = std::uint32_t;   // 0: not open

// The statuses, numbered as the drivers show them. The maker's library also
// answers 17 for a call it does not support and 18 for any other error; both
// reach the drivers unchanged.
enum : FT_STATUS {
    FT_OK = 0,
    FT_INVALID_HANDLE = 1,
    FT_DEVICE_NOT_FOUND = 2,
    FT_DEVICE_NOT_OPENED = 3,
    FT_IO_ERROR = 4,
    FT_INSUFFICIENT_RESOURCES = 5,
    FT_INVALID_PARAMETER = 6,
    FT_INVALID_BAUD_RATE = 7,
    FT_DEVICE_NOT_OPENED_FOR_ERASE = 8,
    FT_DEVICE_NOT_OPENED_FOR_WRITE = 9,
    FT_FAILED_TO_WRITE_DEVICE = 10,
    FT_EEPROM_READ_FAILED = 11,
    FT_EEPROM_WRITE_FAILED = 12,
    FT_EEPROM_ERASE_FAILED = 13,
    FT_EEPROM_NOT_PRESENT = 14,
    FT_EEPROM_NOT_PROGRAMMED = 15,
    FT_INVALID_ARGS = 16,
    FT_OTHER_ERROR = 17,
};

// FT_ListDevices and FT_OpenEx.
constexpr DWORD FT_LIST_NUMBER_ONLY = 0x80000000;
constexpr DWORD FT_LIST_BY_INDEX = 0x40000000;
constexpr DWORD FT_OPEN_BY_SERIAL_NUMBER = 1;
constexpr DWORD FT_OPEN_BY_DESCRIPTION = 2;
// The longest description or serial number the library hands out.
constexpr std::size_t FT_STRING_LENGTH = 64;

// FT_Purge
constexpr ULONG FT_PURGE_RX = 1;
constexpr ULONG FT_PURGE_TX = 2;

// FT_SetDataCharacteristics
constexpr UCHAR FT_BITS_8 = 8;
constexpr UCHAR FT_BITS_7 = 7;
constexpr UCHAR FT_STOP_BITS_1 = 0;
constexpr UCHAR FT_STOP_BITS_2 = 2;
constexpr UCHAR FT_PARITY_NONE = 0;
constexpr UCHAR FT_PARITY_ODD = 1;
constexpr UCHAR FT_PARITY_EVEN = 2;
constexpr UCHAR FT_PARITY_MARK = 3;
constexpr UCHAR FT_PARITY_SPACE = 4;

// FT_SetFlowControl
constexpr USHORT FT_FLOW_NONE = 0x0000;
constexpr USHORT FT_FLOW_RTS_CTS = 0x0100;
constexpr USHORT FT_FLOW_DTR_DSR = 0x0200;
constexpr USHORT FT_FLOW_XON_XOFF = 0x0400;

// FT_SetBitMode
constexpr UCHAR FT_BITMODE_RESET = 0x00;
constexpr UCHAR FT_BITMODE_ASYNC_BITBANG = 0x01;
constexpr UCHAR FT_BITMODE_MPSSE = 0x02;
constexpr UCHAR FT_BITMODE_SYNC_BITBANG = 0x04;
constexpr UCHAR FT_BITMODE_MCU_HOST = 0x08;
constexpr UCHAR FT_BITMODE_FAST_SERIAL = 0x10;
constexpr UCHAR FT_BITMODE_CBUS_BITBANG = 0x20;
constexpr UCHAR FT_BITMODE_SYNC_FIFO = 0x40;

// One attached device as a backend lists it.
struct TD2xxDevice {
    std::string Description;
    std::string SerialNumber;
};

// One implementation of the calls below. Its handles are its own; the layer
// hands out the 32-bit ones. Devices are addressed by their index in the
// backend's last Count.
class TD2xxBackend {
public:
    using THandle = void*;

    virtual ~TD2xxBackend() = default;
    // Counts the attached devices afresh.
    virtual FT_STATUS Count(DWORD& count) = 0;
    // The strings of one device of the last count.
    virtual FT_STATUS Device(DWORD index, TD2xxDevice& device) = 0;
    virtual FT_STATUS Open(DWORD index, THandle& handle) = 0;
    // by: FT_OPEN_BY_SERIAL_NUMBER or FT_OPEN_BY_DESCRIPTION.
    virtual FT_STATUS OpenEx(const std::string& key, DWORD by, THandle& handle) = 0;
    virtual FT_STATUS Close(THandle handle) = 0;
    virtual FT_STATUS ResetDevice(THandle handle) = 0;
    virtual FT_STATUS SetBaudRate(THandle handle, ULONG baud) = 0;
    virtual FT_STATUS SetDataCharacteristics(THandle handle, UCHAR bits, UCHAR stopBits, UCHAR parity) = 0;
    virtual FT_STATUS SetFlowControl(THandle handle, USHORT flow, UCHAR xon, UCHAR xoff) = 0;
    virtual FT_STATUS SetChars(THandle handle, UCHAR eventChar, UCHAR eventEnabled, UCHAR errorChar,
                               UCHAR errorEnabled) = 0;
    virtual FT_STATUS SetTimeouts(THandle handle, ULONG readMs, ULONG writeMs) = 0;
    virtual FT_STATUS SetLatencyTimer(THandle handle, UCHAR ms) = 0;
    virtual FT_STATUS Purge(THandle handle, ULONG mask) = 0;
    virtual FT_STATUS Write(THandle handle, const void* buffer, DWORD length, DWORD& written) = 0;
    // Returns when length bytes came or the read time-out passed.
    virtual FT_STATUS Read(THandle handle, void* buffer, DWORD length, DWORD& received) = 0;
    virtual FT_STATUS GetQueueStatus(THandle handle, DWORD& waiting) = 0;
    virtual FT_STATUS SetBitMode(THandle handle, UCHAR mask, UCHAR mode) = 0;
    virtual FT_STATUS GetBitMode(THandle handle, UCHAR& pins) = 0;
};

// What loading finds. The default: the maker's library ("FTD2XX.DLL", on
// Linux libftd2xx.so) when it binds, else libftdi1 when libusb initialises;
// nullptr: neither, the library is missing.
using TD2xxFinder = std::unique_ptr<TD2xxBackend> (*)();
std::unique_ptr<TD2xxBackend> FindD2xxBackend();

// While it lives, loading asks the given finder instead (tests: the fake, or
// one that finds nothing); the previous finder is back when it ends. The
// layer is unloaded at both ends.
class TD2xxHook {
public:
    explicit TD2xxHook(TD2xxFinder finder);
    ~TD2xxHook();
    TD2xxHook(const TD2xxHook&) = delete;
    TD2xxHook& operator=(const TD2xxHook&) = delete;

private:
    TD2xxFinder previous_;
};

// The layer's backend: found by the first call that finds one (at once true
// when it was; false and tried again at the next call when none is found),
// kept until FreeFtd2xxDll. The end of the program frees it with the other
// vendor libraries (ReleaseVendorLibraries).
bool LoadFtd2xxDll();
bool Ftd2xxLoaded();
// Closes every handle still open, then unloads the backend.
void FreeFtd2xxDll();

namespace D2xx {

// Number only: flags FT_LIST_NUMBER_ONLY, the attached devices counted afresh.
FT_STATUS FT_ListDevices(DWORD* count, DWORD flags);
// By index: flags FT_LIST_BY_INDEX with FT_OPEN_BY_DESCRIPTION or
// FT_OPEN_BY_SERIAL_NUMBER; the device's text (at most FT_STRING_LENGTH
// characters) of the last count, which is made first when there was none.
FT_STATUS FT_ListDevices(DWORD index, AnsiString* text, DWORD flags);
FT_STATUS FT_Open(DWORD index, FT_HANDLE* handle);
// by: FT_OPEN_BY_SERIAL_NUMBER or FT_OPEN_BY_DESCRIPTION.
FT_STATUS FT_OpenEx(const AnsiString& key, DWORD by, FT_HANDLE* handle);
FT_STATUS FT_Close(FT_HANDLE handle);
FT_STATUS FT_ResetDevice(FT_HANDLE handle);
FT_STATUS FT_SetBaudRate(FT_HANDLE handle, ULONG baud);
FT_STATUS FT_SetDataCharacteristics(FT_HANDLE handle, UCHAR bits, UCHAR stopBits, UCHAR parity);
FT_STATUS FT_SetFlowControl(FT_HANDLE handle, USHORT flow, UCHAR xon, UCHAR xoff);
FT_STATUS FT_SetChars(FT_HANDLE handle, UCHAR eventChar, UCHAR eventEnabled, UCHAR errorChar, UCHAR errorEnabled);
FT_STATUS FT_SetTimeouts(FT_HANDLE handle, ULONG readMs, ULONG writeMs);
FT_STATUS FT_SetLatencyTimer(FT_HANDLE handle, UCHAR ms);
FT_STATUS FT_Purge(FT_HANDLE handle, ULONG mask);
FT_STATUS FT_Write(FT_HANDLE handle, const void* buffer, DWORD length, DWORD* written);
// Blocks until length bytes came or the read time-out passed (set by
// FT_SetTimeouts); received says how many.
FT_STATUS FT_Read(FT_HANDLE handle, void* buffer, DWORD length, DWORD* received);
FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, DWORD* waiting);
FT_STATUS FT_SetBitMode(FT_HANDLE handle, UCHAR mask, UCHAR mode);
FT_STATUS FT_GetBitMode(FT_HANDLE handle, UCHAR* pins);

} // namespace D2xx
