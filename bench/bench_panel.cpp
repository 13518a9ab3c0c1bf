// Steps per second of a board whose 200 LEDs (50 meters, 100 numeric displays) follow a signal
// that changes in every step, with their elements on a shown panel and without elements, and
// with elements but a steady input, each beside the board without panel. The
// elements only note a repaint; the panel is painted at the display's pace,
// not at every pass of the message loop, so the step rate stays within a
// small factor of the board without panel.
#include "components/digital/BT_Gatter.h"
#include "panel/elements/BT_NumDisplay.h"
#include "panel/elements/BT_Zeiger.h"
#include "panel/elements/ElementClasses.h"
#include "panel/elements/BT_LED.h"
#include "panel/elements/BT_Lampe.h"
#include "panel/framework/Design.h"
#include "support/TestBoard.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSize>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr Integer Leds = 200;   // indicators of one kind
constexpr Integer Meters = 50;
constexpr Integer NumDisplays = 100;
// As the main window's fast loop: messages every 17 steps.
constexpr Int64 MessageInterval = 17;
// Pairs of slices a row takes, each slice at least this long.
constexpr Integer Pairs = 21;
constexpr double SliceSeconds = 0.02;

// A board of indicators following the clock (or a steady input), with or
// without their elements on a shown panel, running.
struct TIndicatorBoard {
    TDesign Design;
    TTestBoard Test;
    std::vector<TIOBauteil*> Indicators;
    Int64 Steps = 0;

    TIndicatorBoard(const char* componentClass, Integer count, QSize size, bool withElements, bool changing)
    {
        Design.resize(1000, 800);
        Design.SetisEditing(false);
        Design.show();
        // An inverter fed by itself: its output changes in every step.
        auto* clock = Test.Place("TBTInverter", 100, 100);
        Test.Connect(clock, 0, clock, 0);
        for (Integer i = 0; i < count; ++i) {
            auto* indicator = Test.Place(componentClass, 600 + 300 * (i % 20), 100 + 300 * (i / 20));
            if (changing)
                Test.Connect(clock, 0, indicator, 0);
            if (withElements) {
                TFP_Element* element = Design.AddElement(indicator->PanelElementClass);
                element->OwnerDesign = &Design;
                const Integer perRow = std::max(1000 / (size.width() + 16), 1);
                element->SetBounds(10 + (size.width() + 16) * (i % perRow), 10 + (size.height() + 16) * (i / perRow),
                                   size.width(), size.height());
                indicator->SetPanelElement(element);
            }
            Indicators.push_back(indicator);
        }
        Test.Board().PrepareSimulation();
        QCoreApplication::processEvents();
    }
    TIndicatorBoard(const TIndicatorBoard&) = delete;
    TIndicatorBoard& operator=(const TIndicatorBoard&) = delete;
    ~TIndicatorBoard()
    {
        Test.Board().StopSimulation();
        for (TIOBauteil* indicator : Indicators)
            indicator->SetPanelElement(nullptr);
    }

    // Seconds of this thread's processor time for n steps.
    double Slice(Int64 n)
    {
        const double start = ThreadSeconds();
        for (Int64 k = 0; k < n; ++k) {
            Test.Board().Step();
            if (++Steps % MessageInterval == 0)
                QCoreApplication::processEvents();
        }
        return ThreadSeconds() - start;
    }

    static double ThreadSeconds()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    }
};

// The boards without panel by indicator class, freed before the application.
std::map<std::string, std::unique_ptr<TIndicatorBoard>> BareBoards;

// Each row's board and panel are built once and compared with the same
// indicators on a board without panel, in alternating slices in this
// process: "x no panel" is the ratio of their times per step (least, median,
// largest of the pairs), what the benchmark exists for. The board without
// panel is built once per kind of indicator.
void Indicators(benchmark::State& state, const char* componentClass, Integer count, QSize size)
{
    const bool withElements = state.range(0) != 0;
    const bool changing = state.range(1) != 0;
    TIndicatorBoard board(componentClass, count, size, withElements, changing);
    auto& without = BareBoards[componentClass];
    if (!without)
        without = std::make_unique<TIndicatorBoard>(componentClass, count, size, false, true);
    Int64 steps = MessageInterval;
    while (board.Slice(steps) < SliceSeconds)
        steps *= 2;
    std::vector<double> ratios;
    double seconds = 0;
    for (auto _ : state) {
        const bool boardFirst = ratios.size() % 2 == 0;
        const double first = boardFirst ? board.Slice(steps) : without->Slice(steps);
        const double second = boardFirst ? without->Slice(steps) : board.Slice(steps);
        const double boardSeconds = boardFirst ? first : second;
        seconds += boardSeconds;
        ratios.push_back(boardSeconds / (boardFirst ? second : first));
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["steps/s"] = static_cast<double>(steps) * static_cast<double>(ratios.size()) / seconds;
    state.counters["x no panel min"] = ratios.front();
    state.counters["x no panel median"] = ratios[ratios.size() / 2];
    state.counters["x no panel max"] = ratios.back();
}

void BM_LedPanel(benchmark::State& state)
{
    Indicators(state, "TBTLed", Leds, {24, 24});
}

// The lamp recolours (renders its two looks) at every change of its voltage.
void BM_LampPanel(benchmark::State& state)
{
    Indicators(state, "TBTLampe", Leds, {32, 32});
}

// A meter's needle moves at every change of its value; it is painted at the
// display's pace over its dial, which is drawn once.
void BM_MeterPanel(benchmark::State& state)
{
    Indicators(state, "TBTZeiger", Meters, {100, 60});
}

// A numeric display lays out every new value and repaints only the cells
// that changed, gathered at the display's pace.
void BM_NumDisplayPanel(benchmark::State& state)
{
    Indicators(state, "TBTNumDisplay", NumDisplays, {160, 32});
}

} // namespace

// The row without elements compares the bare board with itself: the spread
// of the pairs on this machine now.
#define INDICATOR_ROWS ArgNames({"elements", "changing"})->Args({0, 1})->Args({1, 1})->Args({1, 0})->Iterations(Pairs)
BENCHMARK(BM_LedPanel)->INDICATOR_ROWS;
BENCHMARK(BM_LampPanel)->INDICATOR_ROWS;
BENCHMARK(BM_MeterPanel)->INDICATOR_ROWS;
BENCHMARK(BM_NumDisplayPanel)->INDICATOR_ROWS;

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    RegisterElementClasses();
    RegisterRows(GateRows());
    RegisterRows(LedRows());
    RegisterRows(LampRows());
    RegisterRows(ZeigerRows());
    RegisterRows(NumDisplayRows());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    BareBoards.clear();
    benchmark::Shutdown();
    return 0;
}
