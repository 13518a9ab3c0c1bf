// The port library "KlibDrv.dll": its driver opened as a handle that every
// access names (nullptr: not open).
#pragma once

#include "platform/SysTypes.h"
#include "platform/VendorLibraries.h"

#define KLIBDRV_EXPORTS(X)                                                   \
    X(OpenTVicHW32, void*, (void* handle, const char* driver, const char* device)) \
    X(CloseTVicHW32, void*, (void* handle))                                  \
    X(GetPortByte, Byte, (void* handle, Cardinal port))                      \
    X(SetPortByte, void, (void* handle, Cardinal port, Byte value))          \
    X(GetPortWord, Word, (void* handle, Cardinal port))                      \
    X(SetPortWord, void, (void* handle, Cardinal port, Word value))

ZK_VENDOR_EXPORTS(TKlibDrvExports, "KlibDrv.dll", KLIBDRV_EXPORTS);
template <> inline constexpr std::size_t ReleasePlace<TKlibDrvExports> = ReleasePortAccess;
using TKlibDrv = TVendorLibrary<TKlibDrvExports>;
