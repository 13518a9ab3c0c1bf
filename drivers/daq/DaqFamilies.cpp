/*
 * Gathers the device rows of the data acquisition drivers into one list, each family adding its
 * own through a function from its driver's header. RowsOfFamilies gets the addresses of these
 * functions, so the rows are asked for when DaqDeviceRows is called and not while static objects
 * are being built. A new family needs its header among the includes and its function in the list.
 */
#include "drivers/daq/DaqFamilies.h"

#include "drivers/daq/bmc/IO_BMC_LIBADX.h"
#include "drivers/daq/bmc/IO_MemADDA.h"
#include "drivers/daq/bmc/IO_MemPIO.h"
#include "drivers/daq/bmc/IO_PC20.h"
#include "drivers/daq/bmc/IO_iMAD25.h"
#include "drivers/daq/datatranslation/IO_DT_OpenLayer.h"
#include "drivers/daq/deditec/IO_DEDITEC.h"
#include "drivers/daq/easybus/IO_EasyBus.h"
#include "drivers/daq/elv/IO_UAD8.h"
#include "drivers/daq/elv/IO_UIO88.h"
#include "drivers/daq/labjack/IO_LabJack.h"
#include "drivers/daq/labjack/IO_LabJack_U12.h"
#include "drivers/daq/meilhaus/IO_Meilhaus_8254_Counter.h"
#include "drivers/daq/meilhaus/IO_Meilhaus_IDS.h"
#include "drivers/daq/meilhaus/IO_Meilhaus_ME4600.h"
#include "drivers/daq/meilhaus/IO_Meilhaus_ME630.h"
#include "drivers/daq/meilhaus/IO_Meilhaus_ME8100.h"
#include "drivers/daq/meilhaus/IO_Meilhaus_ME9x.h"
#include "drivers/daq/pio8255/IO_8255.h"
#include "drivers/daq/quancom/IO_Quancom.h"
#include "drivers/daq/quancom/IO_QuancomFunctions.h"
#include "drivers/daq/unilab/IO_PMD.h"
#include "drivers/daq/unilab/IO_PMD_RL_Temp.h"
#include "drivers/daq/velleman/IO_K8000.h"
#include "drivers/daq/velleman/IO_K8055.h"
#include "drivers/daq/velleman/IO_K8061.h"
#include "drivers/daq/wasco/IO_Wasco.h"
#include "engine/RowsOfFamilies.h"

std::vector<const TDeviceRow*> DaqDeviceRows()
{
    // Including a header adds nothing by itself: a family whose function is not named here is
    // absent from the result.
    return RowsOfFamilies({
        &QuancomRows,
        &QuancomFunctionRows,
        &UAD8Rows,
        &UIO88Rows,
        &BmcLibadxRows,
        &BmcAD25ARows,
        &MemPIORows,
        &PC20Rows,
        &MemADDARows,
        &Chip8255Rows,
        &PMDRows,
        &RedLabTempRows,
        &LabJackRows,
        &LabJackU12Rows,
        &ME4600Rows,
        &ME630Rows,
        &ME9xRows,
        &ME8100Rows,
        &ME8254Rows,
        &IDSRows,
        &WascoRows,
        &OpenLayerRows,
        &DeditecRows,
        &EasyBusRows,
        &K8000Rows,
        &K8000NRows,
        &K8055Rows,
        &K8061Rows,
    });
}
