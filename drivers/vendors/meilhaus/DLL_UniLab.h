// The maker's Universal Library "cbw32.dll" of the PMD and RedLab boxes: every
// box is addressed by the board number the user gave it in the maker's
// configuration tool. Bound with the entries it has; freed when the main
// window is destroyed, in its place of the main window's order.
#pragma once

#include "platform/SysTypes.h"
#include "platform/VendorLibraries.h"

// Every entry answers the library's error code.
#define UNILAB_EXPORTS(X)                                                                                   \
    X(cbSetConfig, Integer, (Integer infoType, Integer board, Integer device, Integer item, Integer value)) \
    X(cbAIn, Integer, (Integer board, Integer channel, Integer range, Word* count))                         \
    X(cbVIn, Integer, (Integer board, Integer channel, Integer range, float* volts, Integer options))       \
    X(cbAOut, Integer, (Integer board, Integer channel, Integer range, Word count))                          \
    X(cbDBitIn, Integer, (Integer board, Integer portType, Integer bit, Word* value))                       \
    X(cbDBitOut, Integer, (Integer board, Integer portType, Integer bit, Word value))                       \
    X(cbDConfigBit, Integer, (Integer board, Integer portType, Integer bit, Integer direction))             \
    X(cbDConfigPort, Integer, (Integer board, Integer port, Integer direction))                             \
    X(cbDIn, Integer, (Integer board, Integer port, Word* value))                                           \
    X(cbDOut, Integer, (Integer board, Integer port, Word value))                                           \
    X(cbCLoad32, Integer, (Integer board, Integer counter, Cardinal value))                                 \
    X(cbCIn32, Integer, (Integer board, Integer counter, Cardinal* count))                                  \
    X(cbTIn, Integer, (Integer board, Integer channel, Integer scale, float* value, Integer options))       \
    X(cbAInScan, Integer,                                                                                   \
      (Integer board, Integer lowChannel, Integer highChannel, Integer count, Integer* rate, Integer range,  \
       void* buffer, Integer options))                                                                      \
    X(cbDInScan, Integer, (Integer board, Integer port, Integer count, Integer* rate, void* buffer, Integer options)) \
    X(cbStopBackground, Integer, (Integer board, Integer function))                                         \
    X(cbWinBufToArray, Integer, (void* buffer, Word* values, Integer first, Integer count))                 \
    X(cbWinArrayToBuf, Integer, (Word* values, void* buffer, Integer first, Integer count))                 \
    X(cbWinBufAlloc, void*, (Integer count))                                                                \
    X(cbWinBufFree, Integer, (void* buffer))                                                                \
    X(cbGetStatus, Integer,                                                                                 \
      (Integer board, SmallInt* status, Integer* currentCount, Integer* currentIndex, Integer function))     \
    X(cbToEngUnits, Integer, (Integer board, Integer range, Word count, float* volts))                      \
    X(cbFromEngUnits, Integer, (Integer board, Integer range, float volts, Word* count))

ZK_VENDOR_EXPORTS_AS_FOUND(TUniLabExports, "cbw32.dll", UNILAB_EXPORTS);
template <> inline constexpr std::size_t ReleasePlace<TUniLabExports> = ReleaseUniLab;
using TUniLab = TVendorLibrary<TUniLabExports>;

// Binds the library once; false while it is missing (the next call tries again).
bool LoadUniLabDll();
// Frees the library when it is bound; a later load binds it anew.
void FreeUniLabDll();
inline bool UniLabLoaded() { return TUniLab::Loaded(); }
// A call that was made and answered without an error (0): only then is what
// it wrote used. A missing entry or an error code is a failed call.
template <class... P, class... A>
bool UniLabCall(Integer (*TUniLabExports::*entry)(P...), A... arguments)
{
    const auto code = TUniLab::Call(entry, arguments...);
    return code && *code == 0;
}

// The library's codes as the boxes' drivers pass them.
// Digital ports: A, B, and C as two 4-line halves; the auxiliary lines are
// addressed line by line.
constexpr Integer AUXPORT = 1;
constexpr Integer FIRSTPORTA = 10;
constexpr Integer FIRSTPORTB = 11;
constexpr Integer FIRSTPORTCL = 12;   // lines 0..3
constexpr Integer FIRSTPORTCH = 13;   // lines 4..7
// Directions.
constexpr Integer DIGITALOUT = 1;
constexpr Integer DIGITALIN = 2;
// Bipolar input ranges.
constexpr Integer BIP20VOLTS = 15;
constexpr Integer BIP10VOLTS = 1;
constexpr Integer BIP5VOLTS = 0;
constexpr Integer BIP4VOLTS = 16;
constexpr Integer BIP2PT5VOLTS = 2;
constexpr Integer BIP2VOLTS = 14;
constexpr Integer BIP1PT25VOLTS = 3;
constexpr Integer BIP1VOLTS = 4;
// Output ranges: 0..5 V, 0..4.096 V.
constexpr Integer UNI5VOLTS = 101;
constexpr Integer UNI4VOLTS = 114;
// Temperature scales, and the options of cbTIn: 0, or what the temperature
// boxes' "Filter" choice passes.
constexpr Integer CELSIUS = 0;
constexpr Integer FAHRENHEIT = 1;
constexpr Integer KELVIN = 2;
constexpr Integer TInFilterOption = 1024;
// Temperature channels: the thermocouple inputs 0..7, the cold-junction
// sensor k at ColdJunctionChannel + k.
constexpr Integer ColdJunctionChannel = 128;
// cbSetConfig(BOARDINFO, board, 0, BINUMADCHANS, n): the board's number of
// analogue input channels.
constexpr Integer BOARDINFO = 2;
constexpr Integer BINUMADCHANS = 7;
