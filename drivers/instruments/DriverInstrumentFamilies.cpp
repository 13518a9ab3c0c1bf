/*
 * Joins the rows of the COM meters and the HID meters into one list.
 */
#include "drivers/instruments/DriverInstrumentFamilies.h"

#include "drivers/instruments/IO_DMM.h"
#include "drivers/instruments/IO_HID_DMM.h"
#include "engine/RowsOfFamilies.h"

std::vector<const TDeviceRow*> DriverInstrumentDeviceRows()
{
    return RowsOfFamilies({
        &DMMRows,
        &HidDMMRows,
    });
}
