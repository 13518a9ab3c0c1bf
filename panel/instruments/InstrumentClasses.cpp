#include "panel/instruments/InstrumentClasses.h"

#include "panel/instruments/FP_Graf.h"
#include "panel/instruments/FP_XY.h"
#include "panel/instruments/FP_Analyser.h"
#include "panel/instruments/FP_Scope.h"

void RegisterInstrumentClasses()
{
    RegisterClass(TFPGraf::StaticClass());
    RegisterClass(TFPXY::StaticClass());
    RegisterClass(TFP_Scope::StaticClass());
    RegisterClass(TFP_Analyser::StaticClass());
}
