// SNMP: get requests per second of one Teracom device (TCW121, ten OIDs,
// request delay 0) against Debian's snmpd on 127.0.0.1 serving them through
// the tests' module script, and in the same run snmpget's own rate for the
// same OIDs (one process per request, as the tool is used); their ratio is
// the device's share, and the allocations of every thread per request and
// per step of the device. Then the codec's encode and decode rates.
#include "drivers/vendors/teracom/SnmpAgent.h"

#include "drivers/vendors/teracom/IO_TeracomSNMP.h"
#include "engine/Globals.h"
#include "support/AllocationCount.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const AnsiString BenchPrefix = "1.3.6.1.4.1.38783";

std::map<AnsiString, AnsiString> Tcw121Agent()
{
    std::map<AnsiString, AnsiString> values;
    for (const char* suffix : {".3.3.0", ".3.5.0", ".3.1.0", ".3.2.0", ".3.7.0", ".3.8.0", ".3.9.0", ".3.10.0",
                               ".3.11.0", ".3.12.0"})
        values[BenchPrefix + suffix] = "integer 1";
    return values;
}

std::unique_ptr<TTeracomSNMP> Tcw121(Word port)
{
    for (const TDeviceRow* row : TeracomRows())
        if (std::string_view(row->Class.Name) == "TCW121") {
            auto device = std::make_unique<TTeracomSNMP>(*row);
            device->Host = "127.0.0.1";
            device->Port = port;
            device->RequestDelay = 0;
            return device;
        }
    return nullptr;
}

void BM_TeracomDeviceGets(benchmark::State& state)
{
    if (!TSnmpAgent::Installed())
        return state.SkipWithError("snmpd is missing (Debian package snmpd)");
    TSnmpAgent agent(BenchPrefix, Tcw121Agent());
    if (!agent.Start())
        return state.SkipWithError("snmpd did not start");
    auto device = Tcw121(agent.Port());
    device->SimStart();
    // The first request and reply size what the device keeps for the next.
    do
        device->MachEsJetzt();
    while (!device->AwaitingReply);
    while (device->AwaitingReply)
        device->MachEsJetzt();
    std::size_t steps = 0;
    const long allocations = AllocationsOnEveryThreadDuring([&] {
        for (auto _ : state) {
            do {
                device->MachEsJetzt();
                ++steps;
            } while (!device->AwaitingReply);
            while (device->AwaitingReply) {
                device->MachEsJetzt();
                ++steps;
            }
        }
    });
    if (device->StatusReadPort().Pins[0]->Text != "1")
        state.SkipWithError("the device got no valid reply");
    state.SetItemsProcessed(state.iterations());
    state.counters["allocs/request"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["allocs/step"] = static_cast<double>(allocations) / static_cast<double>(steps);
    device->SimStop();
    ResetGlobals();
}
BENCHMARK(BM_TeracomDeviceGets)->UseRealTime()->MinTime(2.0);

void BM_SnmpgetGets(benchmark::State& state)
{
    if (!TSnmpAgent::Installed())
        return state.SkipWithError("snmpd is missing (Debian package snmpd)");
    TSnmpAgent agent(BenchPrefix, Tcw121Agent());
    if (!agent.Start())
        return state.SkipWithError("snmpd did not start");
    std::vector<std::string> words = SnmpEnvironment(agent.Folder());
    words.insert(words.end(), {"snmpget", "-v1", "-On", "-c", "tarvel", "127.0.0.1:" + std::to_string(agent.Port())});
    for (const auto& value : Tcw121Agent())
        words.push_back("." + value.first);
    for (auto _ : state) {
        TChildProcess process("env", words);
        if (process.ExitCode() != 0)
            return state.SkipWithError("snmpget failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SnmpgetGets)->UseRealTime()->MinTime(2.0);

Snmp::TMessage BenchResponse()
{
    Snmp::TMessage message;
    message.Community = TDeviceBytes::FromText("tarvel");
    message.PduType = Snmp::GetResponse;
    message.RequestId = 4711;
    for (int i = 1; i <= 12; ++i)
        message.Add(BenchPrefix + ".1.3.1." + std::to_string(i) + ".1.0", std::to_string(i * 37), Snmp::TagInteger);
    return message;
}

void BM_SnmpEncode(benchmark::State& state)
{
    const Snmp::TMessage message = BenchResponse();
    for (auto _ : state)
        benchmark::DoNotOptimize(Snmp::Encode(message));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SnmpEncode);

void BM_SnmpDecode(benchmark::State& state)
{
    const TDeviceBytes bytes = *Snmp::Encode(BenchResponse());
    for (auto _ : state)
        benchmark::DoNotOptimize(Snmp::Decode(bytes));
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes.Size()));
}
BENCHMARK(BM_SnmpDecode);

} // namespace

BENCHMARK_MAIN();
