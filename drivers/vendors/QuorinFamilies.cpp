/*
 * Joins the rows functions of the module families from the quorin folder into one vector of row
 * pointers, leaving the rows themselves with their families.
 */
#include "drivers/vendors/QuorinFamilies.h"

#include "drivers/vendors/quorin/IO_AuxNet.h"
#include "drivers/vendors/quorin/IO_CH341A.h"
#include "drivers/vendors/quorin/IO_Freq.h"
#include "drivers/vendors/quorin/IO_Garlo.h"
#include "drivers/vendors/quorin/IO_Pindle.h"
#include "drivers/vendors/quorin/IO_QUORIN_ADC.h"
#include "drivers/vendors/quorin/IO_QUORIN_DAC.h"
#include "drivers/vendors/quorin/IO_QUORIN_Kalvo.h"
#include "drivers/vendors/quorin/IO_QUORIN_Mardo.h"
#include "drivers/vendors/quorin/IO_QUORIN_Qyr.h"
#include "drivers/vendors/quorin/IO_QUORIN_USBTolva.h"
#include "drivers/vendors/quorin/IO_QuorinRelais.h"
#include "engine/RowsOfFamilies.h"

// The vector is returned by value and belongs to the caller; the rows it points to are const and
// must not be changed or deleted through it.
std::vector<const TDeviceRow*> QuorinDeviceRows()
{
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
