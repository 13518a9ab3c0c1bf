/*
 * Collects the device rows of a further group of families, many of them serial modules and meters,
 * into one vector of pointers. The headers declare one or more rows functions, and RowsOfFamilies
 * works through their addresses to make the result. The list is the only link between a family and
 * the caller of this function; no state is kept here.
 */
#include "drivers/vendors/ModuleFamilies.h"

#include "drivers/vendors/akmodulbus/IO_AKModulBus.h"
#include "drivers/vendors/bkprecision/IO_BK1856D.h"
#include "drivers/vendors/chromoflex/IO_ChromoFlex.h"
#include "drivers/vendors/common/IO_ByteCommand.h"
#include "drivers/vendors/common/IO_ComBoards.h"
#include "drivers/vendors/common/IO_IBP.h"
#include "drivers/vendors/common/IO_LabInstruments.h"
#include "drivers/vendors/common/IO_LineADC.h"
#include "drivers/vendors/common/IO_PanelMeters.h"
#include "drivers/vendors/common/IO_SensorSystems.h"
#include "drivers/vendors/common/IO_SerialMeters.h"
#include "drivers/vendors/common/IO_UserInterface.h"
#include "drivers/vendors/conrad/IO_SerRelais.h"
#include "drivers/vendors/dlp/IO_DLP.h"
#include "drivers/vendors/elv/IO_ELVInterface.h"
#include "drivers/vendors/elv/IO_ELV_SLA1.h"
#include "drivers/vendors/elv/IO_IO88.h"
#include "drivers/vendors/elv/IO_M232.h"
#include "drivers/vendors/elv/IO_Wettersensor.h"
#include "drivers/vendors/fischertechnik/IO_Intelligent.h"
#include "drivers/vendors/htronic/IO_HTronicBluetooth.h"
#include "drivers/vendors/kolter/IO_KolterUSB.h"
#include "drivers/vendors/kolter/IO_VModul.h"
#include "drivers/vendors/voltcraft/IO_VoltcraftIR365.h"
#include "drivers/vendors/voltcraft/IO_VoltcraftPSP.h"
#include "engine/RowsOfFamilies.h"

std::vector<const TDeviceRow*> ModuleDeviceRows()
{
    // Each entry must have the signature RowsOfFamilies expects, so a family with several row
    // tables joins them in its own function first. AKModulBusRows does so: it stands here once and
    // delivers the rows of three tables.
    return RowsOfFamilies({
        &SerRelaisRows,
        &FramedIORows,
        &ByteCommandRows,
        &IO88Rows,
        &M232Rows,
        &SerialMeterRows,
        &WettersensorRows,
        &SensorSystemRows,
        &LabInstrumentRows,
        &IntelligentRows,
        &ComBoardRows,
        &LineADCRows,
        &VModulRows,
        &KolterUSBRows,
        &AKModulBusRows,
        &IR365Rows,
        &PSPRows,
        &HTronicBluetoothRows,
        &ElvSla1Rows,
        &BK1856DRows,
        &ChromoFlexRows,
        &IBPRows,
        &UserInterfaceRows,
        &DLPRows,
        &PanelMeterRows,
    });
}
