// Velleman's library "K8061.dll" for the K8061 USB interface cards (card
// addresses 0..7). The driver binds it at every start and frees it at every
// stop.
#pragma once

#include "platform/SysTypes.h"
#include "platform/VendorLibraries.h"

#define K8061_EXPORTS(X)                                                  \
    X(OpenDevice, Integer, ())                                            \
    X(CloseDevices, void, ())                                             \
    X(ReadAllAnalog, void, (Integer cardAddress, Integer * buffer))       \
    X(ReadAllDigital, Integer, (Integer cardAddress))                     \
    X(OutputAllAnalog, void, (Integer cardAddress, Integer * buffer))     \
    X(OutputAllDigital, void, (Integer cardAddress, Integer mask))        \
    X(OutputPWM, void, (Integer cardAddress, Integer count))

ZK_VENDOR_EXPORTS_AS_FOUND(TK8061Exports, "K8061.dll", K8061_EXPORTS);
using TK8061Lib = TVendorLibrary<TK8061Exports>;

// The buffers of ReadAllAnalog and OutputAllAnalog: one value per channel.
inline constexpr Integer K8061Channels = 8;

// Binds the library; false while it is missing.
bool LoadK8061Dll();
// Frees it and clears its entries; nothing when it is not bound.
void FreeK8061Dll();
inline bool K8061DllLoaded() { return TK8061Lib::Loaded(); }
