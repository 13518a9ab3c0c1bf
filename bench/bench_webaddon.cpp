// A 20-element panel page (LEDs, switches, knobs and numeric displays, a
// quarter of them changing before each request): built by the program alone
// (head, header and elements with their pictures, as the web link asks for
// it), and fetched by a browser's request through the web-server add-on on
// 127.0.0.1, everything on this thread as in the tests. The difference is
// the add-on's part: the link's lines, HTTP, a connection per request.
#include "panel/elements/ElementClasses.h"
#include "panel/elements/FP_LED.h"
#include "panel/framework/Frontplatte.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "panel/framework/PanelClasses.h"
#include "panel/framework/WebThread.h"
#include "platform/Paths.h"
#include "webaddon/WebAddOnTestSupport.h"
#include "webaddon/WebServer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

constexpr int Elements = 20;

struct TWebBench {
    QTemporaryDir folder;
    TWebServer server{{.Address = "127.0.0.1", .Port = 0, .LinkPort = 0, .Folder = folder.path().toStdString()}};
    TFrontplatte panel;
    std::vector<TPLED*> leds;
    bool on = false;

    TWebBench()
    {
        std::string error;
        server.Listen(error);
        WebLinkPort = server.LinkPort();
        panel.ResetToNewProject();
        panel.setWindowTitle("Bench");
        const char* classes[] = {"TPLED", "TSchalter", "TPoti", "TNumDisplay"};
        for (int i = 0; i < Elements; ++i) {
            TFP_Element* element = panel.Root->AddElement(classes[i % 4]);
            element->SetElementName("E" + std::to_string(i));
            if (auto* led = dynamic_cast<TPLED*>(element))
                leds.push_back(led);
        }
        panel.SetWebMode(2);
        webtest::WaitUntil([&] { return server.Programs().size() == 1 && WebClientNumber == 1; });
    }
    ~TWebBench() { panel.StopWebLink(); }
    void Change()
    {
        on = !on;
        for (TPLED* led : leds)
            led->SetEingeschaltet(on);
    }
};

void BM_PageBuiltByTheProgram(benchmark::State& state)
{
    TWebBench bench;
    std::size_t lines = 0;
    for (auto _ : state) {
        bench.Change();
        THtmlLines page;
        TWebThread::AddHtmlHead(page, false, WebRefreshSeconds);
        bench.panel.BuildWebPage(0, {}, page);
        lines = page.size();
        benchmark::DoNotOptimize(page.data());
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PageThroughTheAddOn(benchmark::State& state)
{
    TWebBench bench;
    std::size_t bytes = 0;
    const int port = bench.server.HttpPort();
    for (auto _ : state) {
        bench.Change();
        const webtest::THttpReply reply = webtest::HttpGet(port, "/Front?ClientNo=1&FPLNo=0");
        if (reply.Status != 200) {
            state.SkipWithError("no page");
            break;
        }
        bytes = reply.Body.size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["requests/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_PageBuiltByTheProgram)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PageThroughTheAddOn)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QTemporaryDir programFolder;
    SetProgramFolder(programFolder.path().toStdString() + "/");
    RegisterPanelClasses();
    RegisterElementClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
