/*
 * Collects the device rows of the families reached through a maker's library into one vector of
 * pointers. Each family contributes the address of its rows function, and RowsOfFamilies makes the
 * returned vector from that list. No row is defined or changed here and nothing is kept between
 * calls, so a family's texts and settings are edited in its own source, not in this one.
 */
#include "drivers/vendors/DaqFamilies.h"

#include "drivers/vendors/bmc/IO_BMC_LIBADX.h"
#include "drivers/vendors/bmc/IO_MemADDA.h"
#include "drivers/vendors/bmc/IO_MemPIO.h"
#include "drivers/vendors/bmc/IO_PC20.h"
#include "drivers/vendors/bmc/IO_iMAD25.h"
#include "drivers/vendors/common/IO_8255.h"
#include "drivers/vendors/datatranslation/IO_DT_OpenLayer.h"
#include "drivers/vendors/deditec/IO_DEDITEC.h"
#include "drivers/vendors/easybus/IO_EasyBus.h"
#include "drivers/vendors/elv/IO_UAD8.h"
#include "drivers/vendors/elv/IO_UIO88.h"
#include "drivers/vendors/labjack/IO_LabJack.h"
#include "drivers/vendors/labjack/IO_LabJack_U12.h"
#include "drivers/vendors/meilhaus/IO_Meilhaus_8254_Counter.h"
#include "drivers/vendors/meilhaus/IO_Meilhaus_IDS.h"
#include "drivers/vendors/meilhaus/IO_Meilhaus_ME4600.h"
#include "drivers/vendors/meilhaus/IO_Meilhaus_ME630.h"
#include "drivers/vendors/meilhaus/IO_Meilhaus_ME8100.h"
#include "drivers/vendors/meilhaus/IO_Meilhaus_ME9x.h"
#include "drivers/vendors/meilhaus/IO_PMD.h"
#include "drivers/vendors/meilhaus/IO_PMD_RL_Temp.h"
#include "drivers/vendors/quancom/IO_Quancom.h"
#include "drivers/vendors/quancom/IO_QuancomFunctions.h"
#include "drivers/vendors/velleman/IO_K8000.h"
#include "drivers/vendors/velleman/IO_K8055.h"
#include "drivers/vendors/velleman/IO_K8061.h"
#include "drivers/vendors/wasco/IO_Wasco.h"
#include "engine/RowsOfFamilies.h"

std::vector<const TDeviceRow*> DaqDeviceRows()
{
    // The entries are addresses of functions, not calls, so the list itself runs no family code. A
    // family whose header is included but whose function is not listed still compiles and is
    // simply absent from the result, so the include and the entry go together.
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
