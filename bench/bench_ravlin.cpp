// Exchanges per second of a network Garlo against its model on loopback,
// beside a bare UDP request and reply over the same kind of socket: the
// difference is the link's drain before every request (20 ms of silence)
// and the device's alternating send and receive steps. Beside the rate the
// allocations of every thread (the model's included) per exchange and step.
#include "drivers/vendors/quorin/GarloModel.h"
#include "drivers/vendors/quorin/IO_Garlo.h"
#include "drivers/vendors/quorin/Ravlin.h"
#include "drivers/vendors/QuorinFamilies.h"
#include "hardware/framework/DeviceRow.h"
#include "support/AllocationCount.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

constexpr std::uint16_t AnyPort = 0;

// The network Garlo's row: the module class with its network link.
const TDeviceRow& GarloNetRow()
{
    for (const TDeviceRow* row : QuorinDeviceRows())
        if (std::strcmp(row->Class.Name, "TQUORIN_Garlo_NET") == 0)
            return *row;
    throw std::logic_error("no network Garlo row");
}

void BM_BareUdpRequestReply(benchmark::State& state)
{
    TUdpResponder echo("127.0.0.81", AnyPort,
                       [](const std::string& request) { return std::vector<std::string>{request + request}; });
    TUdpClient client;
    client.Host = "127.0.0.81";
    client.Port = echo.Port();
    const std::string request(7, '\x83');
    char reply[24];
    for (auto _ : state) {
        client.Send(request);
        if (client.Receive(reply, 14, 3000) != 14)
            state.SkipWithError("no reply");
    }
    state.counters["exchanges/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareUdpRequestReply)->UseRealTime();

void BM_GarloNetExchange(benchmark::State& state)
{
    TGarloNetModel model("127.0.0.82", AnyPort);
    TQUORIN_Multi garlo(GarloNetRow());
    garlo.Host = "127.0.0.82";
    garlo.Port = model.Module.Port();
    garlo.Garlo.RequestDelay = 0;
    garlo.SimStart();
    // The first exchange sizes what the link keeps for the next.
    garlo.MachEsJetzt();
    garlo.MachEsJetzt();
    long deviceAllocations = 0;
    const long allocations = AllocationsOnEveryThreadDuring([&] {
        deviceAllocations = AllocationsDuring([&] {
            for (auto _ : state) {
                garlo.MachEsJetzt();   // drain, then the read-back request
                garlo.MachEsJetzt();   // its 24-byte reply
                if (garlo.BackOff)
                    state.SkipWithError("no reply");
            }
        });
    });
    garlo.SimStop();
    state.counters["exchanges/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // Every thread's include the model's, which answers on a thread of its own.
    state.counters["allocs/step"] = double(allocations) / double(2 * state.iterations());
    state.counters["allocs/step device"] = double(deviceAllocations) / double(2 * state.iterations());
}
BENCHMARK(BM_GarloNetExchange)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qgetenv("DISPLAY").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
