// The maker's library "iowkit.dll" of the IO-Warrior chips. Loading it opens
// every attached chip at once; the handle of the first one is kept until the
// library is released, which closes them again. A chip is then reached by its
// number (1 = first) and written and read as one report per transfer, byte 0
// the report id.
#pragma once

#include "platform/SysTypes.h"
#include "platform/VendorLibraries.h"

// A chip's handle; null for no chip.
using IOWKIT_HANDLE = void*;

// A write or read answers the bytes it moved (0: nothing, the chip is gone
// or no report was waiting).
#define IOWKIT_EXPORTS(X)                                                                         \
    X(IowKitOpenDevice, IOWKIT_HANDLE, ())                                                        \
    X(IowKitCloseDevice, void, (IOWKIT_HANDLE handle))                                            \
    X(IowKitWrite, Cardinal, (IOWKIT_HANDLE handle, Cardinal pipe, char* report, Cardinal length)) \
    X(IowKitRead, Cardinal, (IOWKIT_HANDLE handle, Cardinal pipe, char* report, Cardinal length))  \
    X(IowKitReadNonBlocking, Cardinal,                                                            \
      (IOWKIT_HANDLE handle, Cardinal pipe, char* report, Cardinal length))                       \
    X(IowKitReadImmediate, Integer, (IOWKIT_HANDLE handle, Cardinal* value))                      \
    X(IowKitGetNumDevs, Cardinal, ())                                                             \
    X(IowKitGetDeviceHandle, IOWKIT_HANDLE, (Cardinal number))                                    \
    X(IowKitSetLegacyOpenMode, Integer, (Cardinal mode))                                          \
    X(IowKitGetProductId, Cardinal, (IOWKIT_HANDLE handle))                                       \
    X(IowKitGetRevision, Cardinal, (IOWKIT_HANDLE handle))                                        \
    X(IowKitGetThreadHandle, void*, (IOWKIT_HANDLE handle))                                       \
    X(IowKitGetSerialNumber, Integer, (IOWKIT_HANDLE handle, Word* serialNumber))                 \
    X(IowKitSetTimeout, Integer, (IOWKIT_HANDLE handle, Cardinal milliseconds))                   \
    X(IowKitSetWriteTimeout, Integer, (IOWKIT_HANDLE handle, Cardinal milliseconds))              \
    X(IowKitCancelIo, Integer, (IOWKIT_HANDLE handle, Cardinal pipe))                             \
    X(IowKitVersion, const char*, ())

ZK_VENDOR_EXPORTS(TIOWKitExports, "iowkit.dll", IOWKIT_EXPORTS);
template <> inline constexpr std::size_t ReleasePlace<TIOWKitExports> = ReleaseIOWarrior;
using TIOWKit = TVendorLibrary<TIOWKitExports>;

// True when "iowkit.dll" is bound; the first load opens the chips.
bool LoadIowKitDll();
// Closes the chips and frees the library; nothing when it is not loaded.
void FreeIowKitDll();
