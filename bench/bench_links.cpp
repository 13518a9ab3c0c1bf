// Channel values per second over the channel link between program
// instances: a client device and a server device on one port of 127.0.0.1,
// linked by a real socket. Each value is a new one on the client's "TX"; the
// server steps until its "RX" shows it. The wait after every send sleeps a
// millisecond unless the simulation runs at full speed (fast = 1).
#include "engine/Globals.h"
#include "hardware/links/IO_TCP.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

// A port no one listens on now.
Word FreePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t size = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
    ::close(s);
    return ntohs(a.sin_port);
}

void BM_ChannelValuesClientToServer(benchmark::State& state)
{
    SimSpeedFast = state.range(0) != 0;
    {
        TTCP server, client;
        server.Role = TTCP::ServerRole;
        server.PortNumber = client.PortNumber = FreePort();
        server.SimStart();
        StartLinkServers();
        client.SimStart();
        client.setPinValue(1, 5.0L);   // EN
        Extended value = 0;
        for (auto _ : state) {
            value += 1;
            client.setPinValue(0, value);
            client.MachEsJetzt();
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (server.getOutputValue(0) != value && std::chrono::steady_clock::now() < deadline)
                server.MachEsJetzt();
            if (server.getOutputValue(0) != value) {
                state.SkipWithError("the value did not arrive");
                break;
            }
        }
        client.SimStop();
        server.SimStop();
        StopLinkPools();
    }
    ResetGlobals();
    state.counters["values/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ChannelValuesClientToServer)->ArgName("fast")->Arg(0)->Arg(1)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
