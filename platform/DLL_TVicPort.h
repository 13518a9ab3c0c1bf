// The port library "TVicPort.dll": its driver opened once for every port,
// then byte and word access by port number.
#pragma once

#include "platform/SysTypes.h"
#include "platform/VendorLibraries.h"

#define TVICPORT_EXPORTS(X)                      \
    X(OpenTVicPort, int, ())                     \
    X(CloseTVicPort, void, ())                   \
    X(ReadPort, Byte, (Word port))               \
    X(ReadPortW, Word, (Word port))              \
    X(WritePort, void, (Word port, Byte value))  \
    X(WritePortW, void, (Word port, Word value))

ZK_VENDOR_EXPORTS(TTVicPortExports, "TVicPort.dll", TVICPORT_EXPORTS);
template <> inline constexpr std::size_t ReleasePlace<TTVicPortExports> = ReleasePortAccess;
using TTVicPort = TVendorLibrary<TTVicPortExports>;
