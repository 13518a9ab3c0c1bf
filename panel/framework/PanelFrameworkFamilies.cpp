/*
 * Gathers the component rows of the LED, lamp and switch families into one list.
 */
#include "panel/framework/PanelFrameworkFamilies.h"

#include "engine/RowsOfFamilies.h"
#include "panel/framework/BT_LED.h"
#include "panel/framework/BT_Lampe.h"
#include "panel/framework/BT_Schalter.h"

TRowList PanelFrameworkComponentRows()
{
    return RowsOfFamilies({
        &LedRows,
        &LampRows,
        &SwitchRows,
    });
}
