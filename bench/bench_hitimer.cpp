// The 1 ms simulation timer as speed "Slow" drives it: the handler disables
// its timer, does its (here empty) step and enables it again, so every period
// is armed anew. Per tick: the process's CPU time (the ticker's work on every
// thread included) and the main thread's time for the disarming and arming.
#include "ui/controls/UCLHiTimer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <cstdlib>
#include <ctime>

namespace {

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void BM_ReArmedOneMillisecondTick(benchmark::State& state)
{
    constexpr int Ticks = 2000;
    for (auto _ : state) {
        int ticks = 0;
        qint64 rearmNs = 0;
        QEventLoop loop;
        TUCLHiTimer timer;
        timer.SetUseThread(false);
        timer.SetInterval(1);
        timer.SetOnTimer([&](TPersistent*) {
            QElapsedTimer rearm;
            rearm.start();
            timer.SetEnabled(false);
            if (++ticks == Ticks) {
                loop.quit();
                return;
            }
            timer.SetEnabled(true);
            rearmNs += rearm.nsecsElapsed();
        });
        const double cpuBefore = ProcessCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        timer.SetEnabled(true);
        // Blocking in an event loop between the ticks, as the program does.
        loop.exec();
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        state.counters["ticks/s"] = ticks / seconds;
        state.counters["cpu_us/tick"] = (ProcessCpuSeconds() - cpuBefore) * 1e6 / ticks;
        state.counters["rearm_us"] = double(rearmNs) / 1e3 / (ticks - 1);
    }
}

} // namespace

BENCHMARK(BM_ReArmedOneMillisecondTick)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
