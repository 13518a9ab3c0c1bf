/*
 * Collects the row lists of this folder's instruments, from graph recorders to the pen plotter,
 * into one list for the registration table.
 */
#include "panel/instruments/PanelInstrumentFamilies.h"

#include "engine/RowsOfFamilies.h"
#include "panel/instruments/BT_Browser.h"
#include "panel/instruments/BT_Graf.h"
#include "panel/instruments/BT_Logikanalyser.h"
#include "panel/instruments/BT_MediaPlayer.h"
#include "panel/instruments/BT_Oszillograph.h"
#include "panel/instruments/BT_Projektor.h"
#include "panel/instruments/BT_Schaltuhr.h"
#include "panel/instruments/BT_Stiftplotter.h"
#include "panel/instruments/BT_Stoppuhr.h"
#include "panel/instruments/BT_WochenSchaltuhr.h"
#include "panel/instruments/BT_XY.h"

// Names every family explicitly: one whose rows are not listed here contributes nothing to the
// result, even if its header is included.
TRowList PanelInstrumentComponentRows()
{
    return RowsOfFamilies({
        &GrafRows,
        &XYRows,
        &ScopeRows,
        &AnalyserRows,
        &ProjektorRows,
        &MediaPlayerRows,
        &BrowserRows,
        &StopUhrRows,
        &SchaltUhrRows,
        &WochenSchaltuhrRows,
        &StiftplotterRows,
    });
}
