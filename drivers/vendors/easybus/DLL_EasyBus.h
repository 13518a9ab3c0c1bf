// The EASYBUS bus library, the maker's driver file "B32E.drv" in the program
// folder, shared by every EASYBUS device: bound once when every entry is
// there, kept until the program ends.
#pragma once

#include "platform/SysTypes.h"
#include "platform/VendorLibraries.h"

// EBTransmit blocks until the addressed module answered and leaves its
// results in the three referenced values.
#define EASYBUS_EXPORTS(X)                                                                                \
    X(EBOpenCom, Integer, (Integer com, Integer baud, Integer converter))                                 \
    X(EBCloseCom, Integer, ())                                                                            \
    X(EBTransmit, Integer,                                                                                \
      (Integer address, Integer function, Integer* priority, double* value, Integer* intValue))           \
    X(GetType, Integer, (Integer code))                                                                   \
    X(GetUnit, Integer, (Integer code))

ZK_VENDOR_EXPORTS(TEasyBusExports, "B32E.drv", EASYBUS_EXPORTS);
using TEasyBus_Dll = TVendorLibrary<TEasyBusExports>;

// True when "B32E.drv" is bound (loaded on the first call that finds it).
bool LoadEasyBusDll();
