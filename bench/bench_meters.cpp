// Decoding the meters' frames: every golden frame of every decoder family
// (the tests' table, tests/drivers/instruments/golden) through its decoder,
// serial and USB. One iteration decodes each frame once; a frame of a meter
// that waits for steady frames is decoded after it has settled.
#include "golden/GoldenFrames.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>
#include <vector>

namespace {

void BM_DecodeGoldenFrames(benchmark::State& state)
{
    const std::vector<TGoldenFrame> frames = AllGoldenFrames();
    std::vector<std::unique_ptr<TGoldenDecoder>> decoders;
    for (const TGoldenFrame& golden : frames) {
        decoders.push_back(std::make_unique<TGoldenDecoder>(golden));
        for (int i = 0; i < golden.Repeat; ++i)
            decoders.back()->Decode(golden.Frame);
    }
    for (auto _ : state) {
        for (std::size_t i = 0; i < frames.size(); ++i)
            decoders[i]->Decode(frames[i].Frame);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frames.size()));
    state.counters["frames"] = static_cast<double>(frames.size());
}
BENCHMARK(BM_DecodeGoldenFrames);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
