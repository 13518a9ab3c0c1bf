#include "drivers/daq/DaqFamilies.h"

#include "drivers/daq/bmc/IO_MemPIO.h"
#include "drivers/daq/bmc/IO_PC20.h"
#include "drivers/daq/quancom/IO_Quancom.h"
#include "engine/RowsOfFamilies.h"

std::vector<const TDeviceRow*> DaqDeviceRows()
{
    return RowsOfFamilies({
        &QuancomRows,
        &MemPIORows,
        &PC20Rows,
    });
}
