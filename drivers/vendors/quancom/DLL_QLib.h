// The maker's library "QLIB32.dll" of the Quancom cards and boxes, shared by
// every Quancom driver: bound once with the entry points it has (a call
// through one it lacks is a failed call), kept until the program ends.
#pragma once

#include "platform/SysTypes.h"
#include "platform/VendorLibraries.h"

#include <cstdint>

// A card handle is 0 when the card did not open; inputs come back as bits
// (bit i = input i), all 64 of them from QAPIExtReadDI64.
#define QLIB_EXPORTS(X)                                                                         \
    X(QAPIExtOpenCard, Cardinal, (Cardinal cardId, Cardinal cardNumber))                        \
    X(QAPIExtCloseCard, void, (Cardinal handle))                                                \
    X(QAPIExtWriteDO1, void, (Cardinal handle, Cardinal channel, Cardinal value, Cardinal mode))  \
    X(QAPIExtWriteDO8, void, (Cardinal handle, Cardinal channel, Cardinal value, Cardinal mode))  \
    X(QAPIExtWriteDO16, void, (Cardinal handle, Cardinal channel, Cardinal value, Cardinal mode)) \
    X(QAPIExtWriteDO32, void, (Cardinal handle, Cardinal channel, Cardinal value, Cardinal mode)) \
    X(QAPIExtWriteDO64, void, (Cardinal handle, Cardinal channel, std::uint64_t value, Cardinal mode)) \
    X(QAPIExtReadDI1, Cardinal, (Cardinal handle, Cardinal channel, Cardinal mode))              \
    X(QAPIExtReadDI8, Cardinal, (Cardinal handle, Cardinal channel, Cardinal mode))              \
    X(QAPIExtReadDI16, Cardinal, (Cardinal handle, Cardinal channel, Cardinal mode))             \
    X(QAPIExtReadDI32, Cardinal, (Cardinal handle, Cardinal channel, Cardinal mode))             \
    X(QAPIExtReadDI64, std::uint64_t, (Cardinal handle, Cardinal channel, Cardinal mode))        \
    X(QAPIExtWriteDA, void, (Cardinal handle, Cardinal channel, Cardinal value, Cardinal mode))   \
    X(QAPIExtLatchDA, void, (Cardinal handle))                                                  \
    X(QAPIExtReadAD, Integer, (Cardinal handle, Cardinal channel, Cardinal mode))               \
    X(QAPIGetLastErrorStringEx, void, (char* text, Cardinal size))                              \
    X(QAPIExtSpecial, Integer, (Cardinal handle, Cardinal job, Cardinal parameter1, Cardinal parameter2))

ZK_VENDOR_EXPORTS_AS_FOUND(TQLibExports, "QLIB32.dll", QLIB_EXPORTS);
using TQLib = TVendorLibrary<TQLibExports>;

// True when "QLIB32.dll" is bound (loaded on the first call that finds it).
bool LoadQLibDll();

// The name of a QLIB card-type id; "RESERVED" for an id without a card.
AnsiString QuancomCardTypeName(Integer id);

// The QLIB card-type id of a USB box type: 0 USBREL8, 1 USBREL8LC,
// 2 USBOPTO8, 3 USBOPTO8LC (another type counts as the nearest of them).
Cardinal QuancomUsbCardId(Integer boxType);
