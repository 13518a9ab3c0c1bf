#include "drivers/daq/DaqFamilies.h"

#include "drivers/daq/quancom/IO_Quancom.h"
#include "engine/RowsOfFamilies.h"

std::vector<const TDeviceRow*> DaqDeviceRows()
{
    return RowsOfFamilies({
        &QuancomRows,
    });
}
