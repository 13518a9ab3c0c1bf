#include "drivers/vendors/VendorFamilies.h"

#include "drivers/vendors/elv/IO_UDA7.h"
#include "engine/RowsOfFamilies.h"

std::vector<const TDeviceRow*> VendorDeviceRows()
{
    return RowsOfFamilies({
        &UDA7Rows,
    });
}
