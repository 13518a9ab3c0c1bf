// Velleman's library "K8055D.dll" for the K8055 USB experiment board. It is
// bound with the entries it has and stays loaded until the program ends.
#pragma once

#include "platform/SysTypes.h"
#include "platform/VendorLibraries.h"

#define K8055D_EXPORTS(X)                                               \
    X(OpenDevice, Integer, (Integer cardAddress))                       \
    X(CloseDevice, void, ())                                            \
    X(ReadAllAnalog, void, (Integer * data1, Integer * data2))          \
    X(ReadAllDigital, Integer, ())                                      \
    X(OutputAllAnalog, void, (Integer data1, Integer data2))            \
    X(WriteAllDigital, void, (Integer data))                            \
    X(ReadCounter, Integer, (Integer counter))                          \
    X(ResetCounter, void, (Integer counter))                            \
    X(SetCounterDebounceTime, void, (Integer counter, Integer debounceMs))

ZK_VENDOR_EXPORTS_AS_FOUND(TK8055DExports, "K8055D.dll", K8055D_EXPORTS);
using TK8055D = TVendorLibrary<TK8055DExports>;

// Binds the library once; false while it is missing (the next call tries again).
bool LoadK8055Dll();
inline bool K8055DllLoaded() { return TK8055D::Loaded(); }
