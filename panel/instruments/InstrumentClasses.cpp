#include "panel/instruments/InstrumentClasses.h"

#include "panel/instruments/FP_Graf.h"
#include "panel/instruments/FP_XY.h"

void RegisterInstrumentClasses()
{
    RegisterClass(TFPGraf::StaticClass());
    RegisterClass(TFPXY::StaticClass());
}
