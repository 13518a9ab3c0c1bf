// The instrument elements (recorders), registered for creation by the class
// name a component stores.
#pragma once

void RegisterInstrumentClasses();
