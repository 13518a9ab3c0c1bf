// The maker's UD library "LabJackUD.dll" of the LabJack U3, UE9 and U6: a
// driver queues requests for a device handle (AddRequest), runs them in one
// exchange (GoOne) and takes one result per request (GetResult); single
// settings go through ePut and eGet. Bound with the entries it has; it stays
// loaded until the program ends.
#pragma once

#include "platform/SysTypes.h"
#include "platform/VendorLibraries.h"

// Every entry answers the library's error code.
#define LABJACKUD_EXPORTS(X)                                                                                  \
    X(OpenLabJack, Integer,                                                                                   \
      (Integer deviceType, Integer connectionType, const char* address, Integer firstFound, Integer* handle)) \
    X(eGet, Integer, (Integer handle, Integer ioType, Integer channel, double* value, Integer x1))           \
    X(ePut, Integer, (Integer handle, Integer ioType, Integer channel, double value, Integer x1))            \
    X(AddRequest, Integer,                                                                                    \
      (Integer handle, Integer ioType, Integer channel, double value, Integer x1, double userData))           \
    X(GoOne, Integer, (Integer handle))                                                                       \
    X(GetResult, Integer, (Integer handle, Integer ioType, Integer channel, double* value))

ZK_VENDOR_EXPORTS_AS_FOUND(TLabJackUDExports, "LabJackUD.dll", LABJACKUD_EXPORTS);
using TLabJackUD = TVendorLibrary<TLabJackUDExports>;

// Binds the library once; false while it is missing (the next call tries again).
bool LoadLabJackUDDll();
inline bool LabJackUDLoaded() { return TLabJackUD::Loaded(); }

// The library's values as the drivers pass them.
// Device types and connection types (OpenLabJack).
constexpr Integer LJ_dtUE9 = 9;
constexpr Integer LJ_dtU3 = 3;
constexpr Integer LJ_dtU6 = 6;
constexpr Integer LJ_ctUSB = 1;
constexpr Integer LJ_ctETHERNET = 2;
// Requests and settings (IOType).
constexpr Integer LJ_ioGET_AIN = 10;               // single-ended
constexpr Integer LJ_ioGET_AIN_DIFF = 15;          // against the negative channel in x1
constexpr Integer LJ_ioPUT_AIN_RANGE = 2000;       // value: the range code
constexpr Integer LJ_ioPUT_ANALOG_ENABLE_BIT = 2013;   // a FIO/EIO line analogue (1.0) or digital (0.0)
constexpr Integer LJ_ioPUT_DAC_ENABLE = 2002;
constexpr Integer LJ_ioGET_COUNTER = 50;
constexpr Integer LJ_ioPUT_COUNTER_ENABLE = 2008;
constexpr Integer LJ_ioPUT_COUNTER_RESET = 2012;
constexpr Integer LJ_ioGET_TIMER = 60;
constexpr Integer LJ_ioPUT_TIMER_VALUE = 2006;
constexpr Integer LJ_ioPUT_TIMER_MODE = 2004;      // value: the mode index
constexpr Integer LJ_ioPIN_CONFIGURATION_RESET = 2017;
constexpr Integer LJ_ioBUZZER = 300;
constexpr Integer LJ_ioPUT_CONFIG = 1000;          // the channel selects the item:
constexpr Integer LJ_chNUMBER_TIMERS_ENABLED = 1000;
constexpr Integer LJ_chTIMER_CLOCK_BASE = 1001;
constexpr Integer LJ_chTIMER_CLOCK_DIVISOR = 1002;
constexpr Integer LJ_chTIMER_COUNTER_PIN_OFFSET = 1003;
// Range codes: +-10 V and +-1 V (the U6), +-5 V; unipolar 0..5 V, 0..2.5 V,
// 0..1.25 V, 0..0.625 V.
constexpr Integer LJ_rgBIP10V = 2;
constexpr Integer LJ_rgBIP1V = 8;
constexpr Integer LJ_rgBIP5V = 3;
constexpr Integer LJ_rgUNI5V = 103;
constexpr Integer LJ_rgUNI2P5V = 105;
constexpr Integer LJ_rgUNI1P25V = 107;
constexpr Integer LJ_rgUNIP625V = 109;
constexpr Integer LJ_ioPUT_DAC = 20;               // value in volts
constexpr Integer LJ_ioGET_DIGITAL_BIT = 30;
constexpr Integer LJ_ioPUT_DIGITAL_BIT = 40;       // value 1.0 or 0.0
