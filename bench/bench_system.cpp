// The data recorder at its fastest: nanoseconds per recorded line of a
// recorder with eight fixed-point channels, time and date, whose |Add input
// falls in every step (one line per step, as with a 1 ms clock); each line
// goes to the file in its step. The file lies in a temporary program folder.
#include "components/system/BT_Messwertrekorder.h"
#include "platform/Paths.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace {

void BM_RecorderLine(benchmark::State& state)
{
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("Data"));
    SetProgramFolder(folder.path().toStdString() + "/");
    RegisterRows(MesswertrekorderRows());
    std::unique_ptr<TBTMesswertRecorder> recorder(
        dynamic_cast<TBTMesswertRecorder*>(CreateComponent("TBTMesswertRecorder")));
    constexpr Integer Channels = 8;
    recorder->Channels = Channels;
    recorder->SetInputCount(Channels + 2);
    recorder->RecordDate = true;
    std::array<TBauteilPin, Channels + 2> pins;
    for (Integer i = 0; i < Channels + 2; ++i) {
        pins[std::size_t(i)].SetValue(i < Channels ? 1.25L * i : 5.0L);
        recorder->Inputs[std::size_t(i)].Source = &pins[std::size_t(i)];
    }
    TBauteilPin& add = pins[Channels];
    recorder->ResetForStart();
    for (auto _ : state) {
        add.SetValue(5.0L);
        recorder->Calculate();
        add.SetValue(0.0L);
        recorder->Calculate();
    }
    recorder->SimulationStopped();
    state.SetItemsProcessed(state.iterations());
    SetProgramFolder("");
}
BENCHMARK(BM_RecorderLine);

} // namespace

BENCHMARK_MAIN();
