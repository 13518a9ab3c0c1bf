/*
 * Collects the component rows of the digital families into one list, by handing each family's row
 * function to RowsOfFamilies. A family is part of that list only if its function is named here.
 */
#include "components/digital/DigitalFamilies.h"

#include "components/digital/BT_Addierer.h"
#include "components/digital/BT_Bus.h"
#include "components/digital/BT_Dekoder.h"
#include "components/digital/BT_FlipFlop.h"
#include "components/digital/BT_Gatter.h"
#include "components/digital/BT_I2C.h"
#include "components/digital/BT_MonoFlop.h"
#include "components/digital/BT_Multiplexer.h"
#include "components/digital/BT_Register.h"
#include "components/digital/BT_Schieberegister.h"
#include "components/digital/BT_Speicher.h"
#include "components/digital/BT_Takt.h"
#include "components/digital/BT_Versorgung.h"
#include "components/digital/BT_Zaehler.h"
#include "engine/RowsOfFamilies.h"

TRowList DigitalComponentRows()
{
    // The list holds the functions' addresses, not their results, so building it calls none of
    // them.
    return RowsOfFamilies({
        &GateRows,
        &TaktRows,
        &MonoFlopRows,
        &FlipFlopRows,
        &VersorgungRows,
        &I2cRows,
        &ZaehlerRows,
        &SchieberegisterRows,
        &MultiplexerRows,
        &DekoderRows,
        &BusRows,
        &ParallelRegisterRows,
        &AddiererRows,
        &SpeicherRows,
    });
}
