#include "drivers/quorin/QuorinFamilies.h"

#include "drivers/quorin/IO_AuxNet.h"
#include "drivers/quorin/IO_Freq.h"
#include "drivers/quorin/IO_Garlo.h"
#include "drivers/quorin/IO_Pindle.h"
#include "engine/RowsOfFamilies.h"

std::vector<const TDeviceRow*> QuorinDeviceRows()
{
    return RowsOfFamilies({
        &FreqRows,
        &GarloRows,
        &PindleRows,
        &AuxRows,
    });
}
