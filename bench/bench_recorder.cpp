// The Y(t) recorder's costs: adding a sample (constant, whatever the channel
// holds), a full repaint of four channels of 72000 samples on a plot 1000
// pixels wide (the traces keep about a sample a pixel column), and
// one second of following a recording sampled every 10 ms on a shown
// element (the time of one iteration over one second is the share of a core).
#include "panel/instruments/FP_Graf.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <cmath>
#include <cstdlib>

namespace {

constexpr int PlotWidth = 1000;

// A recorder whose plot area is PlotWidth pixels wide.
void SizeForPlot(TFPGraf& element, int height)
{
    element.SetBounds(0, 0, PlotWidth + 100, height);
    element.SetBounds(0, 0, PlotWidth + 100 + (PlotWidth - element.Graph->Raster->width()), height);
}

double Signal(std::size_t i, Integer channel)
{
    return 5 * std::sin(0.001 * double(i) * (channel + 1)) + ((i * 7919) % 101) / 100.0;
}

void BM_AddSample(benchmark::State& state)
{
    TFPGraf element;
    std::size_t i = 0;
    for (auto _ : state) {
        element.AddSample(0, 0.01 * double(i), Signal(i, 0));
        if (++i == TFPGraf::MaxSamples - 1) {
            state.PauseTiming();
            element.Channels[0].clear();
            i = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_FullRepaint(benchmark::State& state)
{
    TFPGraf element;
    SizeForPlot(element, 400);
    element.SampleInterval = 0.01;
    for (std::size_t i = 0; i + 1 < TFPGraf::MaxSamples; ++i)
        for (Integer c = 0; c < TFPGraf::ChannelCount; ++c)
            element.AddSample(c, 0.01 * double(i), Signal(i, c));
    TRaster& raster = *element.Graph->Raster;
    QImage picture(raster.size(), QImage::Format_ARGB32_Premultiplied);
    const double end = 0.01 * double(TFPGraf::MaxSamples);
    for (auto _ : state) {
        // A new view rebuilds the traces; the plot is painted whole.
        element.Graph->SetView(0, end, -7, 7);
        raster.render(&picture);
        benchmark::DoNotOptimize(picture.bits());
    }
    state.counters["plot_px"] = raster.width();
    state.counters["points"] = double(element.Graph->Curves[0]->Points.size());
}

void BM_Following10ms(benchmark::State& state)
{
    TFPGraf element;
    SizeForPlot(element, 400);
    element.show();
    element.TimebaseIndex = 3;
    element.SetTimebaseIndex();
    element.SetRecording(true);
    std::size_t i = 0;
    for (auto _ : state) {
        // One second: 100 ticks, the view follows every tenth (every 100 ms)
        // and the window system paints what changed.
        for (int tick = 0; tick < 100; ++tick, ++i) {
            if (i + 1 == TFPGraf::MaxSamples) {
                state.PauseTiming();
                element.Clear();
                i = 0;
                state.ResumeTiming();
            }
            for (Integer c = 0; c < TFPGraf::ChannelCount; ++c)
                element.AddSample(c, 0.01 * double(i), Signal(i, c));
            if (tick % 10 == 9) {
                element.FollowRecording(10);
                QCoreApplication::processEvents();
            }
        }
    }
}

} // namespace

BENCHMARK(BM_AddSample);
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Following10ms)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
