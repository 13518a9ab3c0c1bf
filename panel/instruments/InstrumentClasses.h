// The instrument elements (recorders, oscilloscope, logic analyser),
// registered for creation by the class name a component stores.
#pragma once

void RegisterInstrumentClasses();
