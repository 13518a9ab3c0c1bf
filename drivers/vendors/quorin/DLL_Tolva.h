// The maker's own library "TolvaDLL.dll" of its USB output module: three
// entries under the bridge chip's names, each taking the device index first.
// It is bound with the entries it has and stays loaded until the program
// ends.
#pragma once

#include "platform/SysTypes.h"
#include "platform/VendorLibraries.h"

#define TOLVA_EXPORTS(X)                                   \
    X(CH341OpenDevice, void*, (Cardinal index))            \
    X(CH341CloseDevice, void, (Cardinal index))            \
    X(CH341SetOutput, Integer, (Cardinal index, Cardinal enable, Cardinal directionOut, Cardinal dataOut))

ZK_VENDOR_EXPORTS_AS_FOUND(TTolvaExports, "TolvaDLL.dll", TOLVA_EXPORTS);
using TTolva = TVendorLibrary<TTolvaExports>;

// Binds the library once; false while it is missing (the next call tries again).
bool LoadTolvaDll();
inline bool TolvaDllLoaded() { return TTolva::Loaded(); }
