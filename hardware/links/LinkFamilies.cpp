/*
 * Builds both lists by handing RowsOfFamilies the address of each family's rows function, so a
 * family not named in a list here contributes no rows to it.
 */
#include "hardware/links/LinkFamilies.h"

#include "engine/RowsOfFamilies.h"
#include "hardware/links/BT_DDE.h"
#include "hardware/links/IO_LCD.h"
#include "hardware/links/IO_MIDI.h"
#include "hardware/links/IO_Modbus.h"
#include "hardware/links/IO_ModbusList.h"
#include "hardware/links/IO_OPC.h"
#include "hardware/links/IO_PureTCP.h"
#include "hardware/links/IO_TCP.h"

TRowList LinkComponentRows()
{
    return RowsOfFamilies({
        &DdeRows,
    });
}

std::vector<const TDeviceRow*> LinkDeviceRows()
{
    return RowsOfFamilies({
        &LinkTcpRows,
        &PureTcpRows,
        &ModbusListRows,
        &ModbusDeviceRows,
        &LcdRows,
        &MidiRows,
        &OpcRows,
    });
}
