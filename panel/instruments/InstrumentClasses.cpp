/*
 * Makes the instrument elements known to the class registry, so that a stored component can be
 * created from its class name. The one call has to run before the first component naming such a
 * class is created, since creation looks the name up.
 */
#include "panel/instruments/InstrumentClasses.h"

#include "panel/instruments/FP_Browser.h"
#include "panel/instruments/FP_Graf.h"
#include "panel/instruments/FP_MediPlayer.h"
#include "panel/instruments/FP_Projektor.h"
#include "panel/instruments/FP_XY.h"
#include "panel/instruments/FP_Analyser.h"
#include "panel/instruments/FP_SchaltUhr.h"
#include "panel/instruments/FP_Scope.h"
#include "panel/instruments/FP_Stiftplotter.h"
#include "panel/instruments/FP_StopUhr.h"
#include "panel/instruments/FP_WochenSchaltuhr.h"

void RegisterInstrumentClasses()
{
    // A further instrument element needs its include above and its own line here.
    RegisterClass(TFPGraf::StaticClass());
    RegisterClass(TFPXY::StaticClass());
    RegisterClass(TFP_Scope::StaticClass());
    RegisterClass(TFP_Analyser::StaticClass());
    RegisterClass(TStopUhr::StaticClass());
    RegisterClass(TSchaltUhr::StaticClass());
    RegisterClass(TWochenSchaltuhr::StaticClass());
    RegisterClass(TTagesSchaltuhr::StaticClass());
    RegisterClass(TStiftplotter::StaticClass());
    RegisterClass(TProjektor::StaticClass());
    RegisterClass(TMediPlayer::StaticClass());
    RegisterClass(TFP_Browser::StaticClass());
}
