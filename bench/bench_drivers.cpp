// Drivers on their fake vendor libraries in the step: a board of 50 hardware
// components, each holding a driver of the driver board's table (the Quancom
// relay boxes on the fake QLIB32, the USB DAC on the fake CH341 library, the
// A/D boxes and LIBADX devices on their fake controls), stepped with the devices and
// with the same board after they were taken away. The difference is the cost of the drivers' path per step: the
// channels through the device and its transfer (settled relays: no write).
// The same for a board of ten cards on direct port I/O over the simulated
// port space, and a SERAI 8-12 clocking its converter's model through the
// registers of a UART model.
#include "drivers/vendors/DaqFamilies.h"
#include "drivers/vendors/QuorinFamilies.h"
#include "drivers/vendors/VendorFamilies.h"
#include "fakes/FakeLineChips.h"
#include "support/DriverBench.h"
#include "support/UartBench.h"

#include <benchmark/benchmark.h>

namespace {

void BM_DriverStep(benchmark::State& state)
{
    static const bool registered =
        (TDriverBench::RegisterRows(DaqDeviceRows()), TDriverBench::RegisterRows(QuorinDeviceRows()), true);
    (void)registered;
    const auto n = static_cast<Integer>(state.range(0));
    TDriverBoard drivers(n, state.range(1) != 0);
    // The first step switches every relay on (open inputs read high).
    drivers.Board().Step();
    for (auto _ : state)
        drivers.Board().Step();
    state.counters["steps/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DriverStep)->ArgNames({"components", "devices"})->Args({50, 1})->Args({50, 0});

void BM_PortCardStep(benchmark::State& state)
{
    static const bool registered =
        (TDriverBench::RegisterRows(DaqDeviceRows()), TDriverBench::RegisterRows(VendorDeviceRows()), true);
    (void)registered;
    TDriverBoard cards(static_cast<Integer>(state.range(0)), state.range(1) != 0, TDriverBoard::PortCardKinds());
    cards.Board().Step();
    for (auto _ : state)
        cards.Board().Step();
    state.counters["steps/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PortCardStep)->ArgNames({"components", "devices"})->Args({10, 1})->Args({10, 0});

// One conversion per step: three bytes of eight clocks, about 150 register
// accesses.
void BM_Serai812OnUart(benchmark::State& state)
{
    static const bool registered = (TDriverBench::RegisterRows(VendorDeviceRows()), true);
    (void)registered;
    TUartBench<TSerai812Chip> box("TSerai812");
    box.Space().Logging = false;
    box.Start();
    for (auto _ : state) {
        box.Bench.Step();
        state.PauseTiming();
        box.Bus.Clear();   // the test's record of the edges, not the driver's cost
        state.ResumeTiming();
    }
    state.counters["steps/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    box.Bench.Stop();
}
BENCHMARK(BM_Serai812OnUart);

} // namespace

BENCHMARK_MAIN();
