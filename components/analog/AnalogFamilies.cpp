/*
 * Gathers the component rows of the analog families into one list. Each family supplies a function
 * returning its own rows, such as AnalogMuxRows, and the addresses of these functions go to
 * RowsOfFamilies, whose result is returned.
 */
#include "components/analog/AnalogFamilies.h"

#include "components/analog/BT_AnalogMux.h"
#include "components/analog/BT_Arithmetik.h"
#include "components/analog/BT_Formel.h"
#include "components/analog/BT_Generatoren.h"
#include "components/analog/BT_Inkretment.h"
#include "components/analog/BT_Integer.h"
#include "components/analog/BT_Integrierer.h"
#include "components/analog/BT_Jump_Target.h"
#include "components/analog/BT_Konstanten.h"
#include "components/analog/BT_Korrekturtabelle.h"
#include "components/analog/BT_Math.h"
#include "components/analog/BT_Mittelwert.h"
#include "components/analog/BT_PTGlieder.h"
#include "components/analog/BT_RangeCheck.h"
#include "components/analog/BT_Regler.h"
#include "components/analog/BT_Relais.h"
#include "components/analog/BT_SimStop.h"
#include "components/analog/BT_Spiel.h"
#include "components/analog/BT_SysTime.h"
#include "components/analog/BT_TestPunkt.h"
#include "components/analog/BT_Trigger.h"
#include "components/analog/BT_Wandler.h"
#include "engine/RowsOfFamilies.h"

TRowList AnalogComponentRows()
{
    // A new family needs its header above and its function here; including the header alone adds
    // no rows. The entries are function addresses, without call brackets, so no family's rows are
    // built while this list is written down. They stand in alphabetical order.
    return RowsOfFamilies({
        &AnalogMuxRows,
        &ArithmetikRows,
        &FormelRows,
        &GeneratorRows,
        &InkretmentRows,
        &IntegerRows,
        &IntegriererRows,
        &JumpTargetRows,
        &KonstantenRows,
        &KorrekturtabelleRows,
        &MathRows,
        &MittelwertRows,
        &PTGliederRows,
        &RangeCheckRows,
        &ReglerRows,
        &RelaisRows,
        &SimStopRows,
        &SpielRows,
        &SysTimeRows,
        &TestpunktRows,
        &TriggerRows,
        &WandlerRows,
    });
}
