// The CH341 USB bridge chip's library "CH341DLL.dll", shared by the maker's
// USB modules built on the chip and by the other makers' bridge driver. Every
// entry takes the device index (0..255) first. It is bound with the entries
// it has and stays loaded until the program ends.
#pragma once

#include "platform/SysTypes.h"
#include "platform/VendorLibraries.h"

// Each X line gives an entry's name, its return type and its argument list; the list stands in
// parentheses so that its commas stay inside one macro argument. The names become members of
// TCH341Exports, and IO_CH341A.cpp passes them as template arguments by exact type, so changing
// the signature of a block, status or SPI entry stops those wrappers from compiling. Its callers
// take a nonzero Integer as success. Block entries get the length by pointer: it carries the
// requested count in and, for reads, the count of result bytes out.
#define CH341_EXPORTS(X)                                                                                 \
    X(CH341OpenDevice, void*, (Cardinal index))                                                          \
    X(CH341CloseDevice, void, (Cardinal index))                                                          \
    X(CH341MemWriteAddr0, Integer, (Cardinal index, void* buffer, Cardinal* length))                     \
    X(CH341MemWriteAddr1, Integer, (Cardinal index, void* buffer, Cardinal* length))                     \
    X(CH341MemReadAddr0, Integer, (Cardinal index, void* buffer, Cardinal* length))                      \
    X(CH341MemReadAddr1, Integer, (Cardinal index, void* buffer, Cardinal* length))                      \
    X(CH341EppReadData, Integer, (Cardinal index, void* buffer, Cardinal* length))                       \
    X(CH341EppWriteData, Integer, (Cardinal index, void* buffer, Cardinal* length))                      \
    X(CH341EppReadAddr, Integer, (Cardinal index, void* buffer, Cardinal* length))                       \
    X(CH341EppWriteAddr, Integer, (Cardinal index, void* buffer, Cardinal* length))                      \
    X(CH341EppSetAddr, Integer, (Cardinal index, Byte address))                                          \
    X(CH341GetStatus, Integer, (Cardinal index, Cardinal* status))                                       \
    X(CH341GetInput, Integer, (Cardinal index, Cardinal* status))                                        \
    X(CH341SetOutput, Integer, (Cardinal index, Cardinal enable, Cardinal directionOut, Cardinal dataOut)) \
    X(CH341Set_D5_D0, Integer, (Cardinal index, Cardinal directionOut, Cardinal dataOut))                \
    X(CH341StreamI2C, Integer,                                                                           \
      (Cardinal index, Cardinal writeLength, void* writeBuffer, Cardinal readLength, void* readBuffer))  \
    X(CH341ReadI2C, Integer, (Cardinal index, Byte device, Byte address, Byte* value))                   \
    X(CH341WriteI2C, Integer, (Cardinal index, Byte device, Byte address, Byte value))                   \
    X(CH341ReadEEPROM, Integer, (Cardinal index, Integer eeprom, Cardinal address, Cardinal length, Byte* buffer)) \
    X(CH341WriteEEPROM, Integer, (Cardinal index, Integer eeprom, Cardinal address, Cardinal length, Byte* buffer)) \
    X(CH341SetStream, Integer, (Cardinal index, Cardinal mode))                                          \
    X(CH341BitStreamSPI, Integer, (Cardinal index, Cardinal length, void* buffer))                       \
    X(CH341StreamSPI4, Integer, (Cardinal index, Cardinal chipSelect, Cardinal length, void* buffer))    \
    X(CH341StreamSPI3, Integer, (Cardinal index, Cardinal chipSelect, Cardinal length, void* buffer))

// A loaded library may still lack single entries. TCH341::Call therefore returns an optional
// result, which is empty when there was no call, and callers have to treat that case as a failure
// instead of relying on CH341DllLoaded alone.
ZK_VENDOR_EXPORTS_AS_FOUND(TCH341Exports, "CH341DLL.dll", CH341_EXPORTS);
using TCH341 = TVendorLibrary<TCH341Exports>;

// Binds the library once; false while it is missing (the next call tries again).
bool LoadCH341Dll();
// TCH341APort::MachEsJetzt asks this before it looks at the clock, so without the library the step
// ends with the stored clock level and the result pins unchanged.
inline bool CH341DllLoaded() { return TCH341::Loaded(); }
