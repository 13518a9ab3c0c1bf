// Every registered device row, from every family list of the program, for
// the sweeps that hold each device class to a rule.
#pragma once

#include "drivers/instruments/DriverInstrumentFamilies.h"
#include "drivers/vendors/DaqFamilies.h"
#include "drivers/vendors/ModuleFamilies.h"
#include "drivers/vendors/QuorinFamilies.h"
#include "drivers/vendors/VendorFamilies.h"
#include "hardware/framework/DeviceRow.h"
#include "hardware/framework/PortAccess.h"
#include "hardware/links/LinkFamilies.h"

#include <vector>

inline std::vector<const TDeviceRow*> EveryRegisteredDeviceRow()
{
    std::vector<const TDeviceRow*> rows;
    for (const auto family : {&LinkDeviceRows, &DriverInstrumentDeviceRows, &ModuleDeviceRows, &QuorinDeviceRows,
                              &DaqDeviceRows, &VendorDeviceRows, &PcPortDeviceRows})
        for (const TDeviceRow* row : family())
            rows.push_back(row);
    return rows;
}
