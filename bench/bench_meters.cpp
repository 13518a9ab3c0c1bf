// Decoding the meters' frames: every golden frame of every decoder family
// (the tests' table, tests/drivers/instruments/golden) through its decoder,
// serial and USB, fed the way its port or cable brings it. Each decoder has
// taken all its golden frame's frames first; one iteration feeds each the
// last frame once more.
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
    for (const TGoldenFrame& golden : frames)
        decoders.push_back(std::make_unique<TGoldenDecoder>(golden));
    for (auto _ : state) {
        for (std::size_t i = 0; i < frames.size(); ++i)
            decoders[i]->Feed(frames[i].Frames.back());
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
