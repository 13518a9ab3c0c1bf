/*
 * Holds the panel's shared state with its starting values. ResetPanelGlobals repeats them, so a
 * changed default must be changed in both places.
 */
#include "panel/framework/PanelGlobals.h"

#include "engine/Globals.h"

TColor PanelDefaultColor = NewPanelColor;
bool PanelColourPending = false;
bool ElementsFromStream = false;
TPoint ElementCascade{32, 32};
Integer GridSize = 16;
bool GridVisible = false;
TColor GridColor = 0x808080;

void ResetPanelGlobals()
{
    PanelDefaultColor = NewPanelColor;
    PanelColourPending = false;
    ElementsFromStream = false;
    ElementCascade = {32, 32};
    GridSize = 16;
    GridVisible = false;
    GridColor = 0x808080;
}

// The initialiser registers the reset as the program's statics are set up.
static const bool PanelGlobalsReset = AddGlobalsReset(ResetPanelGlobals);
