/*
 * Gathers the device rows of the module drivers into one list. Each family is represented by the
 * address of its rows function, and RowsOfFamilies makes the combined vector from these. The list
 * holds pointers to constant rows, so the rows must outlive every use of the result.
 */
#include "drivers/modules/ModuleFamilies.h"

#include "drivers/modules/IO_AKModulBus.h"
#include "drivers/modules/IO_BK1856D.h"
#include "drivers/modules/IO_ByteCommand.h"
#include "drivers/modules/IO_ChromoFlex.h"
#include "drivers/modules/IO_DLP.h"
#include "drivers/modules/IO_ComBoards.h"
#include "drivers/modules/IO_ELVInterface.h"
#include "drivers/modules/IO_ELV_SLA1.h"
#include "drivers/modules/IO_HTronicBluetooth.h"
#include "drivers/modules/IO_IBP.h"
#include "drivers/modules/IO_IO88.h"
#include "drivers/modules/IO_Intelligent.h"
#include "drivers/modules/IO_KolterUSB.h"
#include "drivers/modules/IO_LabInstruments.h"
#include "drivers/modules/IO_LineADC.h"
#include "drivers/modules/IO_M232.h"
#include "drivers/modules/IO_PanelMeters.h"
#include "drivers/modules/IO_SensorSystems.h"
#include "drivers/modules/IO_SerRelais.h"
#include "drivers/modules/IO_SerialMeters.h"
#include "drivers/modules/IO_UserInterface.h"
#include "drivers/modules/IO_VModul.h"
#include "drivers/modules/IO_VoltcraftIR365.h"
#include "drivers/modules/IO_VoltcraftPSP.h"
#include "drivers/modules/IO_Wettersensor.h"
#include "engine/RowsOfFamilies.h"

std::vector<const TDeviceRow*> ModuleDeviceRows()
{
    // A new family needs both its header above and its entry here. The header alone still
    // compiles, but the family's rows are then absent from the result. A function must match the
    // type of the others, taking nothing and returning a vector of row pointers, to stand in this
    // list.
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
