// Decoding the meters' frames: every golden frame of every decoder family
// (the tests' table, tests/drivers/instruments/golden) through its decoder,
// serial and USB. One iteration decodes each frame once; a frame of a meter
// that waits for steady frames is decoded after it has settled. The sensor,
// segment, range and coded families' frame sequences are fed the way their
// ports bring them, the last frame of each once per iteration.
#include "CodedFrames.h"
#include "RangeFrames.h"
#include "SegmentFrames.h"
#include "SensorFrames.h"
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

void BM_DecodeFrameSequences(benchmark::State& state)
{
    std::vector<const TFrameSequence*> sequences;
    for (const auto* table : {&SensorFrames, &SegmentFrames, &RangeFrames, &CodedFrames})
        for (const TFrameSequence& sequence : *table)
            if (!sequence.Frames.empty())
                sequences.push_back(&sequence);
    std::vector<TDecoderPtr> decoders;
    for (const TFrameSequence* sequence : sequences)
        decoders.push_back(RunGolden(*sequence));
    for (auto _ : state) {
        for (std::size_t i = 0; i < sequences.size(); ++i)
            FeedFrame(*decoders[i], sequences[i]->Frames.back());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(sequences.size()));
    state.counters["frames"] = static_cast<double>(sequences.size());
}
BENCHMARK(BM_DecodeFrameSequences);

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
