// What the oscilloscope and the logic analyser cost in the step: the scope's
// Calculate while it waits for a level trigger, while it samples at 1 ms a
// division (a point every 0.1 ms of the real performance counter, so most
// steps only look at the clock) and while it samples at 50 ms a division with
// every point drawn into the screen's back buffer; the analyser taking a
// sample in every step (loop, "Max"). Each with its element shown; the
// inputs change every 17th step. Only the component's Calculate is timed:
// what sampling adds to a step (the repaints it asks for are gathered and
// done at the display's pace, outside the step).
#include "components/digital/BT_Gatter.h"
#include "panel/instruments/Analyser.h"
#include "panel/instruments/BT_Logikanalyser.h"
#include "panel/instruments/BT_Oszillograph.h"
#include "panel/instruments/FP_Analyser.h"
#include "panel/instruments/FP_Scope.h"
#include "panel/instruments/InstrumentClasses.h"
#include "panel/instruments/Oscillograph.h"
#include "support/TestBoard.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>

#include <cstdlib>

namespace {

// The inputs change every 17 steps.
constexpr Int64 InputInterval = 17;

void BM_ScopeStep(benchmark::State& state)
{
    const Integer timebase = static_cast<Integer>(state.range(0));
    const Integer trigger = static_cast<Integer>(state.range(1));
    TTestBoard t;
    auto* clock = t.Place("TBTInverter", 100, 100);
    t.Connect(clock, 0, clock, 0);
    auto* scope = dynamic_cast<TBT_Scope*>(t.Place("TBT_Scope", 600, 100));
    t.Connect(clock, 0, scope, 0);
    TFP_Scope element;
    element.SetBounds(0, 0, 470, 310);
    element.show();
    scope->SetPanelElement(&element);
    element.Window->CB_TimeBase->setCurrentIndex(timebase);
    element.Window->SetTriggerIndex(trigger);
    element.Window->Threshold = 100;   // never crossed: the trigger waits
    t.Board().PrepareSimulation();
    QCoreApplication::processEvents();
    Int64 steps = 0;
    for (auto _ : state) {
        scope->Calculate();
        if (++steps % InputInterval == 0)
            clock->Calculate();
    }
    state.SetItemsProcessed(steps);
    t.Board().StopSimulation();
    scope->SetPanelElement(nullptr);
}

void BM_AnalyserStep(benchmark::State& state)
{
    TTestBoard t;
    auto* clock = t.Place("TBTInverter", 100, 100);
    t.Connect(clock, 0, clock, 0);
    auto* analyser = dynamic_cast<TBT_Analyser*>(t.Place("TBT_Analyser", 600, 100));
    for (Integer i = 0; i < 8; ++i)
        t.Connect(clock, 0, analyser, i);
    TFP_Analyser element;
    element.SetBounds(0, 0, 470, 310);
    element.show();
    analyser->SetPanelElement(&element);
    element.Window->SetTriggerIndex(1);
    t.Board().PrepareSimulation();
    QCoreApplication::processEvents();
    Int64 steps = 0;
    for (auto _ : state) {
        analyser->Calculate();
        if (++steps % InputInterval == 0)
            clock->Calculate();
    }
    state.SetItemsProcessed(steps);
    t.Board().StopSimulation();
    analyser->SetPanelElement(nullptr);
}

} // namespace

// Time base index (0: 1 ms, 5: 50 ms a division), trigger (0 OFF: free
// running, 2: a level of A that is never crossed).
BENCHMARK(BM_ScopeStep)->ArgNames({"timebase", "trigger"})->Args({0, 2})->Args({0, 0})->Args({5, 0});
BENCHMARK(BM_AnalyserStep);

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    RegisterInstrumentClasses();
    RegisterRows(GateRows());
    RegisterRows(ScopeRows());
    RegisterRows(AnalyserRows());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
