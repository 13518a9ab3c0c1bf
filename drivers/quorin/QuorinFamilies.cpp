/*
 * Builds the device list of this folder by passing the address of each family's rows function to
 * RowsOfFamilies, which joins their rows into one vector of pointers.
 */
#include "drivers/quorin/QuorinFamilies.h"

#include "drivers/quorin/IO_AuxNet.h"
#include "drivers/quorin/IO_CH341A.h"
#include "drivers/quorin/IO_Freq.h"
#include "drivers/quorin/IO_Garlo.h"
#include "drivers/quorin/IO_Pindle.h"
#include "drivers/quorin/IO_QUORIN_ADC.h"
#include "drivers/quorin/IO_QUORIN_DAC.h"
#include "drivers/quorin/IO_QUORIN_Kalvo.h"
#include "drivers/quorin/IO_QUORIN_Mardo.h"
#include "drivers/quorin/IO_QUORIN_Qyr.h"
#include "drivers/quorin/IO_QUORIN_USBTolva.h"
#include "drivers/quorin/IO_QuorinRelais.h"
#include "engine/RowsOfFamilies.h"

std::vector<const TDeviceRow*> QuorinDeviceRows()
{
    // Including a family's header is not enough: without an entry here the build succeeds and its
    // rows are missing.
    return RowsOfFamilies({
        &FreqRows,
        &GarloRows,
        &QuorinDACRows,
        &QuorinADCRows,
        &QuorinQyrRows,
        &QuorinTolvaRows,
        &QuorinRelaisRows,
        &CH341ARows,
        &PindleRows,
        &AuxRows,
        &MardoRows,
        &KalvoRows,
    });
}
