// The maker's library "ETDL.dll" of the ETDL Ethernet I/O system: one
// connection for the whole program, modules addressed by IP address (the
// first octet in the most significant byte) and module number. Results are
// 16 bits, 0 for success. Released with the other libraries at the end.
#pragma once

#include "platform/SysTypes.h"
#include "platform/VendorLibraries.h"

#define ETDL_EXPORTS(X)                                                                                  \
    X(ETDL_Connect, Word, (Cardinal ip))                                                                 \
    X(ETDL_Disconnect, Word, ())                                                                         \
    X(ReadDigital, Word, (Cardinal ip, Integer zero, Byte module, Cardinal* data))                       \
    X(WriteDigital, Word, (Cardinal ip, Integer zero, Byte module, Byte data))                           \
    X(ETDL_Status, Word, ())                                                                             \
    X(ReadAnalog, Word, (Cardinal ip, Integer zero, Byte type, Byte module, Byte channel, float* value))

ZK_VENDOR_EXPORTS(TEtdlExports, "ETDL.dll", ETDL_EXPORTS);
template <> inline constexpr std::size_t ReleasePlace<TEtdlExports> = ReleaseEtdl;
using TEtdl = TVendorLibrary<TEtdlExports>;

// True when "ETDL.dll" is bound (loaded on the first call that finds it).
bool LoadEtdlDll();
void FreeEtdlDll();
