// The instrument elements (recorders, oscilloscope, logic analyser, clocks,
// pen plotter, projector, media player, browser), registered for creation by
// the class name a component stores.
#pragma once

void RegisterInstrumentClasses();
