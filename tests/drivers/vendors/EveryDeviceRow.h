// Every registered device class's row, from every layer's family list, which
// the sweeps over all device classes walk, and what a device needs there to
// transfer.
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

// A card on direct port I/O at a base address of its own, so its start
// claims a range of the simulated port space and it transfers.
inline void PlaceCard(TIOInterface& device)
{
    if (dynamic_cast<TTVicInterface*>(&device)) {
        device.Address = 0x300;
        device.updatePorts();
    }
}
