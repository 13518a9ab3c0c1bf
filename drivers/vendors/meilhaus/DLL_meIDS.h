// The library of the Meilhaus driver system, "meIDSmain.dll": it reports the
// boards it serves, their subdevices with type, channels, capabilities and
// ranges, and transfers values in lists of single transfers. Bound with the
// entries it has (a call through a missing one is a failed call); opened
// once after it is bound.
#pragma once

#include "platform/SysTypes.h"
#include "platform/VendorLibraries.h"

// One single transfer of a meIOSingle list; the library fills Value of an
// input and Error.
struct TMeIOSingle {
    Integer Device = 0;
    Integer Subdevice = 0;
    Integer Channel = 0;
    Integer Dir = 0;
    Integer Value = 0;
    Integer TimeOut = 0;
    Integer Flags = 0;
    Integer Error = 0;
};

#define MEIDS_EXPORTS(X)                                                                                     \
    X(meOpen, Integer, (Integer flags))                                                                      \
    X(meQueryNumberDevices, Integer, (Integer* count))                                                       \
    X(meQueryNameDevice, Integer, (Integer device, char* name, Integer size, Integer flags))                 \
    X(meQueryNumberSubdevices, Integer, (Integer device, Integer* count))                                    \
    X(meQuerySubdeviceType, Integer, (Integer device, Integer subdevice, Integer* type, Integer* subtype))   \
    X(meQueryNumberChannels, Integer, (Integer device, Integer subdevice, Integer* count))                   \
    X(meQuerySubdeviceCaps, Integer, (Integer device, Integer subdevice, Integer* caps))                     \
    X(meQueryNumberRanges, Integer, (Integer device, Integer subdevice, Integer unit, Integer* count))       \
    X(meQueryRangeInfo, Integer,                                                                             \
      (Integer device, Integer subdevice, Integer range, Integer* unit, double* min, double* max,            \
       Integer* maxData))                                                                                    \
    X(meQueryInfoDevice, Integer,                                                                            \
      (Integer device, Integer* vendorId, Integer* deviceId, Integer* serialNumber, Integer* busType,         \
       Integer* busNumber, Integer* deviceNumber, Integer* functionNumber, Integer* plugged))                 \
    X(meIOSingleConfig, Integer,                                                                             \
      (Integer device, Integer subdevice, Integer channel, Integer config, Integer reference,                \
       Integer triggerChannel, Integer triggerType, Integer triggerEdge, Integer flags))                     \
    X(meIOSingle, Integer, (TMeIOSingle* list, Integer count, Integer flags))                                \
    X(meIOResetSubdevice, Integer, (Integer device, Integer subdevice, Integer flags))                       \
    X(meUtilityPhysicalToDigital, Integer,                                                                   \
      (double min, double max, Integer maxData, double physical, Integer* digital))                          \
    X(meUtilityDigitalToPhysical, Integer,                                                                   \
      (double min, double max, Integer maxData, Integer digital, Integer moduleType, double refValue,         \
       double* physical))

ZK_VENDOR_EXPORTS_AS_FOUND(TMeIdsExports, "meIDSmain.dll", MEIDS_EXPORTS);
using TMeIds = TVendorLibrary<TMeIdsExports>;

// Binds the library and opens it once; false while it is missing (the next
// call tries again).
bool LoadMeIdsDll();

// The library's codes that the driver passes or compares.
enum : Integer {
    MeTypeAO = 0x180001,
    MeTypeAI = 0x180002,
    MeTypeDIO = 0x180003,
    MeTypeDO = 0x180004,
    MeTypeDI = 0x180005,
    MeTypeCounter = 0x180006,
    MeTypeExtIrq = 0x180007,
    MeSubtypeCounter8254 = 0x190003,
    MeUnitVolt = 0x170001,
    MeUnitAmpere = 0x170002,
    MeUnitAny = 0x170003,
    MeBusList = 0x1A0001,
    MeBusSingle = 0x1A0002,
    MeDirInput = 0xF0001,
    MeDirOutput = 0xF0002,
    MeRefSingleEnded = 0x50001,
    MeRefDifferential = 0x50002,
    MeRefAnalogOut = 0x60001,
    MeTriggerChannel = 0x70001,
    MeTriggerType = 0x80001,
    MeConfigInput = 0xD0001,
    MeConfigOutput = 0xD0002,
    MeDriveHighImpedance = 0xD0003,
    MeDriveSink = 0xD0004,
    MeDriveSource = 0xD0005,
    MeCounterMode0 = 0xE0001,
    MeClockPrevious = 0x40001,
    MeClock1MHz = 0x40002,
    MeClock10MHz = 0x40003,
    MeClockExternal = 0x40004,
};
