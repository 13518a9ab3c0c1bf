// The maker's libraries of the Meilhaus cards, one export list each, all
// bound the same way: loaded by name on the first use that finds them, with
// the entry points they have (a call through one they lack is a failed call
// that changes nothing), released with the others when the main window goes.
// Every entry point takes the card index first; out values are the caller's
// variables; return codes are not examined.
#pragma once

#include "platform/SysTypes.h"
#include "platform/VendorLibraries.h"

#define ME4000_EXPORTS(X)                                                                              \
    X(me4000AISingle, Integer,                                                                         \
      (Cardinal card, Cardinal channel, Cardinal range, Cardinal mode, Cardinal trigger, Cardinal edge, \
       Cardinal timeOut, Word* count))                                                                 \
    X(me4000AIDigitToVolt, Integer, (Cardinal count, Cardinal range, double* volts))                   \
    X(me4000AOVoltToDigit, Integer, (double volts, Word* count))                                       \
    X(me4000AOSingle, Integer,                                                                         \
      (Cardinal card, Cardinal channel, Cardinal trigger, Cardinal edge, Cardinal timeOut, Cardinal count)) \
    X(me4000DIOConfig, Integer, (Cardinal card, Cardinal port, Cardinal mode))                         \
    X(me4000DIOGetByte, Integer, (Cardinal card, Cardinal port, Byte* value))                          \
    X(me4000DIOSetByte, Integer, (Cardinal card, Cardinal port, Cardinal value))

#define ME630_EXPORTS(X)                                                \
    X(_me630DIGetRelayWord, Integer, (Cardinal card, Word* relays))     \
    X(_me630DOSetRelayWord, Integer, (Cardinal card, Cardinal relays))  \
    X(_me630DIGetTTLByte, Integer, (Cardinal card, Byte* inputs))       \
    X(_me630DIGetOptoByte, Integer, (Cardinal card, Byte* inputs))

#define ME9X_EXPORTS(X)                                                          \
    X(me94DisableInt, Integer, (Cardinal card))                                  \
    X(me96DisableInt, Integer, (Cardinal card))                                  \
    X(me94DIGetByte, Integer, (Cardinal card, Cardinal port, Word* value))       \
    X(me96DIGetByte, Integer, (Cardinal card, Cardinal port, Word* value))       \
    X(me95DOSetByte, Integer, (Cardinal card, Cardinal port, Cardinal value))    \
    X(me96DOSetByte, Integer, (Cardinal card, Cardinal port, Cardinal value))

// The interrupt entries of the ME-1400 and ME-8100 are bound with the rest
// but never called: their ports are polled.
#define ME1400_EXPORTS(X)                                                                   \
    X(me1400DIOSetPortDirection, Integer, (Cardinal card, Cardinal port, Cardinal output))  \
    X(me1400DIGetByte, Integer, (Cardinal card, Cardinal port, Word* value))                \
    X(me1400DOSetByte, Integer, (Cardinal card, Cardinal port, Cardinal value))             \
    X(me1400EnableInt, Integer, (Cardinal card))                                            \
    X(me1400DisableInt, Integer, (Cardinal card))

#define ME8100_EXPORTS(X)                                                                   \
    X(me8100DIGetWord, Integer, (Cardinal card, Cardinal port, Integer* value))             \
    X(me8100DOSetWord, Integer, (Cardinal card, Cardinal port, Cardinal value))             \
    X(me8100SetSinkSourceMode, Integer, (Cardinal card, Cardinal port, Cardinal source))    \
    X(me8100DIOSetTristateON, Integer, (Cardinal card, Cardinal port))                      \
    X(me8100DIOSetTristateOFF, Integer, (Cardinal card, Cardinal port))                     \
    X(me8100EnableInt, Integer, (Cardinal card))                                            \
    X(me8100DisableInt, Integer, (Cardinal card))

#define ME1000_EXPORTS(X)                                                                   \
    X(me1000DIOSetPortDirection, Integer, (Cardinal card, Cardinal port, Cardinal output))  \
    X(me1000DIGetLong, Integer, (Cardinal card, Cardinal port, Cardinal* value))            \
    X(me1000DOSetLong, Integer, (Cardinal card, Cardinal port, Cardinal value))

// The 8254 counters of three card families, in the same files: bound a second
// time by the counter device, with a handle of their own.
#define ME1400_COUNTER_EXPORTS(X)                                                                     \
    X(me1400CntWrite, Integer, (Cardinal card, Cardinal counter, Cardinal mode, Cardinal value))      \
    X(me1400CntRead, Integer, (Cardinal card, Cardinal counter, Cardinal* value))                     \
    X(me1400CntInitSrc, Integer, (Cardinal card, Cardinal counter, Cardinal source))
#define ME4000_COUNTER_EXPORTS(X)                                                                     \
    X(me4000CntWrite, Integer, (Cardinal card, Cardinal counter, Cardinal mode, Cardinal value))      \
    X(me4000CntRead, Integer, (Cardinal card, Cardinal counter, Cardinal* value))
#define ME8100_COUNTER_EXPORTS(X)                                                                     \
    X(me8100CntWrite, Integer, (Cardinal card, Cardinal counter, Cardinal mode, Cardinal value))      \
    X(me8100CntRead, Integer, (Cardinal card, Cardinal counter, Cardinal* value))

ZK_VENDOR_EXPORTS_AS_FOUND(TMe4000Exports, "ME4000.dll", ME4000_EXPORTS);
ZK_VENDOR_EXPORTS_AS_FOUND(TMe630Exports, "ME630.dll", ME630_EXPORTS);
ZK_VENDOR_EXPORTS_AS_FOUND(TMe9xExports, "ME9x_32.dll", ME9X_EXPORTS);
ZK_VENDOR_EXPORTS_AS_FOUND(TMe1400Exports, "ME1400.dll", ME1400_EXPORTS);
ZK_VENDOR_EXPORTS_AS_FOUND(TMe8100Exports, "ME8100.dll", ME8100_EXPORTS);
ZK_VENDOR_EXPORTS_AS_FOUND(TMe1000Exports, "ME1000.dll", ME1000_EXPORTS);
ZK_VENDOR_EXPORTS_AS_FOUND(TMe1400CounterExports, "ME1400.dll", ME1400_COUNTER_EXPORTS);
ZK_VENDOR_EXPORTS_AS_FOUND(TMe4000CounterExports, "ME4000.dll", ME4000_COUNTER_EXPORTS);
ZK_VENDOR_EXPORTS_AS_FOUND(TMe8100CounterExports, "ME8100.dll", ME8100_COUNTER_EXPORTS);
// The cards' libraries are released at the end after the HYGROSENS cards',
// a counter binding with its card's library.
template <> inline constexpr std::size_t ReleasePlace<TMe4000Exports> = ReleaseMe4000;
template <> inline constexpr std::size_t ReleasePlace<TMe4000CounterExports> = ReleaseMe4000;
template <> inline constexpr std::size_t ReleasePlace<TMe630Exports> = ReleaseMe630;
template <> inline constexpr std::size_t ReleasePlace<TMe9xExports> = ReleaseMe9x;
template <> inline constexpr std::size_t ReleasePlace<TMe1400Exports> = ReleaseMe1400;
template <> inline constexpr std::size_t ReleasePlace<TMe1400CounterExports> = ReleaseMe1400;
template <> inline constexpr std::size_t ReleasePlace<TMe8100Exports> = ReleaseMe8100;
template <> inline constexpr std::size_t ReleasePlace<TMe8100CounterExports> = ReleaseMe8100;

using TMe4000 = TVendorLibrary<TMe4000Exports>;
using TMe630 = TVendorLibrary<TMe630Exports>;
using TMe9x = TVendorLibrary<TMe9xExports>;
using TMe1400 = TVendorLibrary<TMe1400Exports>;
using TMe8100 = TVendorLibrary<TMe8100Exports>;
using TMe1000 = TVendorLibrary<TMe1000Exports>;
using TMe1400Counter = TVendorLibrary<TMe1400CounterExports>;
using TMe4000Counter = TVendorLibrary<TMe4000CounterExports>;
using TMe8100Counter = TVendorLibrary<TMe8100CounterExports>;

// The loader of a library as a device's check: true once it is bound.
template <class Library>
bool LoadMeilhausDll()
{
    return Library::Load();
}
