#include "panel/instruments/InstrumentClasses.h"

#include "panel/instruments/FP_Browser.h"
#include "panel/instruments/FP_Graf.h"
#include "panel/instruments/FP_MediPlayer.h"
#include "panel/instruments/FP_Projektor.h"
#include "panel/instruments/FP_XY.h"

void RegisterInstrumentClasses()
{
    RegisterClass(TFPGraf::StaticClass());
    RegisterClass(TFPXY::StaticClass());
    RegisterClass(TProjektor::StaticClass());
    RegisterClass(TMediPlayer::StaticClass());
    RegisterClass(TFP_Browser::StaticClass());
}
