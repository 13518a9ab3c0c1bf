#include "panel/instruments/InstrumentClasses.h"

#include "panel/instruments/FP_Graf.h"

void RegisterInstrumentClasses()
{
    RegisterClass(TFPGraf::StaticClass());
}
