// The Open Layers library "Oldaapi32.dll" of the Data Translation boards,
// shared by every Open Layers device: bound once with the entry points it has
// (a call through one it lacks is a failed call), kept until the program ends.
#pragma once

#include "platform/SysTypes.h"
#include "platform/VendorLibraries.h"

#include <cstdint>

// Every call answers an error code, 0 for success. Device and subsystem
// handles are 0 while nothing is open.
using TOlError = Cardinal;
using TOlHandle = std::uintptr_t;
// Called once per board with its name and its driver's name; non-zero asks
// for the next board.
using TOlBoardProc = Integer (*)(const char* boardName, const char* driverName, std::intptr_t data);

#define OLDAAPI_EXPORTS(X)                                                                                  \
    X(olDaEnumBoards, TOlError, (TOlBoardProc proc, std::intptr_t data))                                    \
    X(olDaInitialize, TOlError, (const char* boardName, TOlHandle* device))                                 \
    X(olDaTerminate, TOlError, (TOlHandle device))                                                          \
    X(olDaGetDASS, TOlError, (TOlHandle device, Cardinal type, Cardinal element, TOlHandle* subsystem))     \
    X(olDaReleaseDASS, TOlError, (TOlHandle subsystem))                                                     \
    X(olDaGetSingleValue, TOlError, (TOlHandle subsystem, Integer* value, Cardinal channel, double gain))    \
    X(olDaPutSingleValue, TOlError, (TOlHandle subsystem, Integer value, Cardinal channel, double gain))    \
    X(olDaSetDataFlow, TOlError, (TOlHandle subsystem, Cardinal flow))                                      \
    X(olDaConfig, TOlError, (TOlHandle subsystem))                                                          \
    X(olDaSetChannelListEntry, TOlError, (TOlHandle subsystem, Cardinal entry, Cardinal channel))           \
    X(olDaSetChannelListSize, TOlError, (TOlHandle subsystem, Cardinal size))                               \
    X(olDaSetRange, TOlError, (TOlHandle subsystem, double max, double min))                                \
    X(olDaGetRange, TOlError, (TOlHandle subsystem, double* max, double* min))                              \
    X(olDaSetChannelRange, TOlError, (TOlHandle subsystem, Cardinal channel, double max, double min))       \
    X(olDaGetChannelRange, TOlError, (TOlHandle subsystem, Cardinal channel, double* max, double* min))     \
    X(olDaSetChannelType, TOlError, (TOlHandle subsystem, Cardinal type))                                   \
    X(olDaGetChannelType, TOlError, (TOlHandle subsystem, Cardinal* type))                                  \
    X(olDaGetEncoding, TOlError, (TOlHandle subsystem, Cardinal* encoding))                                 \
    X(olDaGetResolution, TOlError, (TOlHandle subsystem, Cardinal* bits))                                   \
    X(olDaSetCTMode, TOlError, (TOlHandle subsystem, Cardinal code))                                        \
    X(olDaSetClockSource, TOlError, (TOlHandle subsystem, Cardinal code))                                   \
    X(olDaSetGateType, TOlError, (TOlHandle subsystem, Cardinal code))                                      \
    X(olDaSetCascadeMode, TOlError, (TOlHandle subsystem, Cardinal code))                                   \
    X(olDaSetPulseType, TOlError, (TOlHandle subsystem, Cardinal code))                                     \
    X(olDaSetMeasureStartEdge, TOlError, (TOlHandle subsystem, Cardinal code))                              \
    X(olDaSetMeasureStopEdge, TOlError, (TOlHandle subsystem, Cardinal code))                               \
    X(olDaSetClockFrequency, TOlError, (TOlHandle subsystem, double hertz))                                 \
    X(olDaSetPulseWidth, TOlError, (TOlHandle subsystem, double percent))                                   \
    X(olDaReadEvents, TOlError, (TOlHandle subsystem, Cardinal* count))                                     \
    X(olDaStart, TOlError, (TOlHandle subsystem))                                                           \
    X(olDaStop, TOlError, (TOlHandle subsystem))

ZK_VENDOR_EXPORTS_AS_FOUND(TOldaApiExports, "Oldaapi32.dll", OLDAAPI_EXPORTS);
using TOldaApi = TVendorLibrary<TOldaApiExports>;

// The library's codes the devices use.
enum : Cardinal {
    OlSubsystemAD = 0,
    OlSubsystemDA = 1,
    OlSubsystemDIN = 2,
    OlSubsystemDOUT = 3,
    OlSubsystemCT = 5,
    OlSingleValueFlow = 801,
    OlStraightBinary = 200,
    OlSingleEnded = 100,
    OlDifferential = 101,
};

// True when "Oldaapi32.dll" is bound (loaded on the first call that finds it).
bool LoadOldaApiDll();
