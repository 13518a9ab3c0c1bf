#include "drivers/daq/DaqFamilies.h"

#include "drivers/daq/bmc/IO_BMC_LIBADX.h"
#include "drivers/daq/bmc/IO_iMAD25.h"
#include "drivers/daq/quancom/IO_Quancom.h"
#include "engine/RowsOfFamilies.h"

std::vector<const TDeviceRow*> DaqDeviceRows()
{
    return RowsOfFamilies({
        &QuancomRows,
        &BmcLibadxRows,
        &BmcAD25ARows,
    });
}
