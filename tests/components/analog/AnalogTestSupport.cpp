#include "AnalogTestSupport.h"

#include "components/analog/AnalogFamilies.h"

void RegisterAnalogClasses()
{
    // The family list itself, so a new family is registered here at once.
    RegisterRows(AnalogComponentRows());
}
