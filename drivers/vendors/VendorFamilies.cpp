#include "drivers/vendors/VendorFamilies.h"

#include "drivers/vendors/bmc/IO_BMC_Device.h"
#include "engine/RowsOfFamilies.h"

std::vector<const TDeviceRow*> VendorDeviceRows()
{
    return RowsOfFamilies({
        &BmcDeviceRows,
    });
}
