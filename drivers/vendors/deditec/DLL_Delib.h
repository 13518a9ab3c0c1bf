// The maker's library "delib.dll" of the DEDITEC USB, Ethernet, CAN and
// serial modules, shared by every DELIB device: bound once with the entry
// points it has (a call through one it lacks is a failed call), kept until
// the program ends.
#pragma once

#include "platform/SysTypes.h"
#include "platform/VendorLibraries.h"

// A module handle is 0 when the module did not open; digital reads answer
// bit i for channel i from the channel asked on.
#define DELIB_EXPORTS(X)                                                                                      \
    X(DapiOpenModule, Cardinal, (Cardinal moduleId, Cardinal moduleNumber))                                   \
    X(DapiCloseModule, Cardinal, (Cardinal handle))                                                           \
    X(DapiScanModule, Cardinal, (Cardinal moduleId, Cardinal command))                                        \
    X(DapiGetDELIBVersion, Cardinal, (Cardinal mode, Cardinal parameter))                                     \
    X(DapiPing, Cardinal, (Cardinal handle, Cardinal value))                                                  \
    X(DapiWriteByte, void, (Cardinal handle, Cardinal address, Cardinal value))                               \
    X(DapiWriteWord, void, (Cardinal handle, Cardinal address, Cardinal value))                               \
    X(DapiWriteLong, void, (Cardinal handle, Cardinal address, Cardinal value))                               \
    X(DapiReadByte, Cardinal, (Cardinal handle, Cardinal address))                                            \
    X(DapiReadWord, Cardinal, (Cardinal handle, Cardinal address))                                            \
    X(DapiReadLong, Cardinal, (Cardinal handle, Cardinal address))                                            \
    X(DapiGetLastError, Cardinal, ())                                                                         \
    X(DapiDIGet1, Cardinal, (Cardinal handle, Cardinal channel))                                              \
    X(DapiDIGet8, Cardinal, (Cardinal handle, Cardinal channel))                                              \
    X(DapiDIGet16, Cardinal, (Cardinal handle, Cardinal channel))                                             \
    X(DapiDIGet32, Cardinal, (Cardinal handle, Cardinal channel))                                             \
    X(DapiDIGetFF32, Cardinal, (Cardinal handle, Cardinal channel))                                           \
    X(DapiDOSet1, void, (Cardinal handle, Cardinal channel, Cardinal data))                                   \
    X(DapiDOSet8, void, (Cardinal handle, Cardinal channel, Cardinal data))                                   \
    X(DapiDOSet16, void, (Cardinal handle, Cardinal channel, Cardinal data))                                  \
    X(DapiDOSet32, void, (Cardinal handle, Cardinal channel, Cardinal data))                                  \
    X(DapiDOReadback32, Cardinal, (Cardinal handle, Cardinal channel))                                        \
    X(DapiADGet, Cardinal, (Cardinal handle, Cardinal channel))                                               \
    X(DapiADGetVolt, float, (Cardinal handle, Cardinal channel))                                              \
    X(DapiADGetmA, float, (Cardinal handle, Cardinal channel))                                                \
    X(DapiADSetMode, void, (Cardinal handle, Cardinal channel, Cardinal mode))                                \
    X(DapiADGetMode, Cardinal, (Cardinal handle, Cardinal channel))                                           \
    X(DapiDASet, void, (Cardinal handle, Cardinal channel, Cardinal data))                                    \
    X(DapiDASetVolt, void, (Cardinal handle, Cardinal channel, float volts))                                  \
    X(DapiDASetmA, void, (Cardinal handle, Cardinal channel, float milliamperes))                             \
    X(DapiDASetMode, void, (Cardinal handle, Cardinal channel, Cardinal mode))                                \
    X(DapiDAGetMode, Cardinal, (Cardinal handle, Cardinal channel))                                           \
    X(DapiStepperCommand, Cardinal,                                                                           \
      (Cardinal handle, Cardinal motor, Cardinal command, Cardinal p1, Cardinal p2, Cardinal p3, Cardinal p4)) \
    X(DapiStepperCommandEx, Cardinal,                                                                         \
      (Cardinal handle, Cardinal motor, Cardinal command, Cardinal p1, Cardinal p2, Cardinal p3, Cardinal p4,  \
       Cardinal p5, Cardinal p6, Cardinal p7))                                                                \
    X(DapiStepperGetStatus, Cardinal, (Cardinal handle, Cardinal motor, Cardinal command))                    \
    X(DapiSpecialCommand, Cardinal, (Cardinal handle, Cardinal command, Cardinal p1, Cardinal p2, Cardinal p3))

ZK_VENDOR_EXPORTS_AS_FOUND(TDelibExports, "delib.dll", DELIB_EXPORTS);
using TDelib = TVendorLibrary<TDelibExports>;

// True when "delib.dll" is bound (loaded on the first call that finds it).
bool LoadDelibDll();

// The mode code of an entry of the range list; 0x00 for an index outside it.
Cardinal DelibRangeMode(Integer index);
// The output limits of the range of a mode code; 0..10 for a code outside the list.
void DelibRangeLimits(Cardinal mode, float& min, float& max);
