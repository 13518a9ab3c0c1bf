// Velleman's library "K8D.dll" for the K8000 I2C card on a printer port; every
// argument is a 32-bit integer. It is bound with the entries it has and stays
// loaded until the program ends.
#pragma once

#include "platform/SysTypes.h"
#include "platform/VendorLibraries.h"

#define K8D_EXPORTS(X)                                              \
    X(ReadADchannel, Integer, (Integer channel))                    \
    X(OutputDACchannel, void, (Integer channel, Integer count))     \
    X(OutputDAchannel, void, (Integer channel, Integer count))      \
    X(ReadIOchip, Integer, (Integer chip))                          \
    X(IOoutput, void, (Integer chip, Integer value))                \
    X(ConfigAllIOasOutput, void, ())                                \
    X(Start_K8000, void, ())                                        \
    X(Stop_K8000, void, ())                                         \
    X(SelectI2CprinterPort, void, (Integer printerPort))            \
    X(SetI2CprinterPortAddress, void, (Integer address))            \
    X(ClearIOchannel, void, (Integer channel))                      \
    X(SetIOchannel, void, (Integer channel))

ZK_VENDOR_EXPORTS_AS_FOUND(TK8DExports, "K8D.dll", K8D_EXPORTS);
using TK8D = TVendorLibrary<TK8DExports>;

// Binds the library once; false while it is missing (the next call tries again).
bool LoadK8DDll();
inline bool K8DDllLoaded() { return TK8D::Loaded(); }

// The library numbers the chips of all cards on the bus in one row: card c
// (0..3) has A/D chip c, D/A chip c and the I/O chips 2c (bits 0..7) and
// 2c + 1 (bits 8..15).
constexpr Integer K8DADChannel(Integer card, Integer n) { return 4 * card + n; }    // n = 1..4
constexpr Integer K8DDACChannel(Integer card, Integer n) { return 8 * card + n; }   // n = 1..8, 6 bits
constexpr Integer K8DDAChannel(Integer card) { return card + 1; }                   // the 8-bit output
constexpr Integer K8DIOChip(Integer card, Integer half) { return 2 * card + half; } // half 0 or 1
