// One web page of a panel with 200 elements (LEDs, switches and lamps), built
// on the main thread as the web link answers the add-on: each element painted,
// compressed to JPEG and written below the add-on's folder, and its lines
// written (a file only when its element looks different from the last
// request). pictures: 0 no folder (lines only), 1 nothing changes between
// requests, 2 every LED (a third of the elements) changes before each request.
#include "panel/elements/ElementClasses.h"
#include "panel/elements/FP_LED.h"
#include "panel/framework/Design.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "panel/framework/PanelClasses.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

constexpr int Elements = 200;

void BM_WebPage(benchmark::State& state)
{
    QTemporaryDir folder;
    WebBaseFolder = state.range(0) ? folder.path().toStdString() + "/" : AnsiString();
    TDesign root;
    root.SetElementName("PANEL");
    root.OnProperties = [] {};
    root.resize(1200, 900);
    const char* classes[] = {"TPLED", "TSchalter", "TPLampe"};
    for (int i = 0; i < Elements; ++i) {
        TFP_Element* element = root.AddElement(classes[i % 3]);
        element->SetElementName("E" + std::to_string(i));
        element->WebSortOrder = Elements - i;
    }
    WebPanelPrefix = "PANEL";
    std::size_t lines = 0;
    bool on = false;
    for (auto _ : state) {
        if (state.range(0) == 2) {
            on = !on;
            for (TFP_Element* element : root.Elements)
                if (auto* led = dynamic_cast<TPLED*>(element))
                    led->SetEingeschaltet(on);
        }
        root.MatchFullName("MainModul", "");
        THtmlLines page;
        root.WritePanelHtml(0, {}, page);
        lines = page.size();
        benchmark::DoNotOptimize(page.data());
    }
    state.counters["lines"] = static_cast<double>(lines);
}

} // namespace

BENCHMARK(BM_WebPage)->ArgNames({"pictures"})->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    RegisterPanelClasses();
    RegisterElementClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
