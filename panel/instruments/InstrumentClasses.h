// The instrument elements (recorders, projector, media player, browser), registered for creation by the class
// name a component stores.
#pragma once

void RegisterInstrumentClasses();
