/*
 * Joins the component rows of the element families into the one list that RowsOfFamilies builds
 * from them.
 */
#include "panel/elements/ElementFamilies.h"

#include "engine/RowsOfFamilies.h"
#include "panel/elements/BT_7Segment.h"
#include "panel/elements/BT_ASCII.h"
#include "panel/elements/BT_Auswahlliste.h"
#include "panel/elements/BT_Balken.h"
#include "panel/elements/BT_Counter.h"
#include "panel/elements/BT_Hex.h"
#include "panel/elements/BT_Joystick.h"
#include "panel/elements/BT_LED.h"
#include "panel/elements/BT_Lampe.h"
#include "panel/elements/BT_NumDisplay.h"
#include "panel/elements/BT_NumEingabe.h"
#include "panel/elements/BT_Poti.h"
#include "panel/elements/BT_Schalter.h"
#include "panel/elements/BT_Tabelle.h"
#include "panel/elements/BT_Zeiger.h"

TRowList ElementComponentRows()
{
    // Entries are addresses of the families' own row functions or tables, so a family's rows are
    // changed in its BT_ header's module and show up here by themselves. A new family needs its
    // include and an entry here.
    return RowsOfFamilies({
        &LedRows,
        &LampRows,
        &SwitchRows,
        &BalkenRows,
        &NumDisplayRows,
        &SevenSegmentRows,
        &CounterRows,
        &ZeigerRows,
        &HexRows,
        &AsciiRows,
        &TabelleRows,
        &PotiRows,
        &NumEingabeRows,
        &AuswahllisteRows,
        &JoystRows,
    });
}
