// The round trip of a COM request/response at 115200 baud over a
// pseudo-terminal whose device end an echo thread serves: the request goes
// out on a falling clock, the transfers poll until the echo has come back.
// The response ends by its length (RDL wired) or by its delimiter, which adds
// the quiet check of a text reception.
#include "drivers/vendors/common/ComInterface.h"
#include "fakes/PtyPair.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <atomic>
#include <thread>

namespace {

constexpr Integer Com = 3;
enum : Integer { Clock = 0, Request = 3, ReadLength = 4 };

// Sends back every byte it reads until it is told to stop.
class TEchoPeer {
public:
    explicit TEchoPeer(const TPtyEnd& end)
        : thread_([this, &end] {
              while (!stop_) {
                  // The first byte ends the wait, the rest is taken as it stands.
                  std::string bytes = end.Read(1, 10);
                  if (bytes.empty())
                      continue;
                  bytes += end.Read(64, 0);
                  end.Write(bytes);
              }
          })
    {
    }
    ~TEchoPeer()
    {
        stop_ = true;
        thread_.join();
    }
    TEchoPeer(const TEchoPeer&) = delete;
    TEchoPeer& operator=(const TEchoPeer&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void BM_RequestResponseRoundTrip(benchmark::State& state)
{
    const bool byLength = state.range(0) != 0;
    QTemporaryDir folder;
    SetProgramFolder(folder.path().toStdString() + "/");
    TPtyPair pty;
    TIniFile(ProgramFolder() + "ComPorts.ini").WriteString("COM", std::to_string(Com), pty.PortName());
    {
        TEchoPeer echo(pty.Device);
        TComInterface device(ComRows[TComInterface::RequestResponse]);
        device.SetComPort(Com);
        device.GetComm().SetBaudRate(12);   // 115200
        const AnsiString request = byLength ? "PING" : "PING\r";
        device.setInputUsed(ReadLength, byLength);
        device.setPinValue(ReadLength, 4);
        device.setStringValue(Request, request);
        device.SimStart();
        auto& port = static_cast<TComRequestResponsePort&>(device.Port());
        for (auto _ : state) {
            device.setPinValue(Clock, 5);
            device.MachEsJetzt();
            device.setPinValue(Clock, 0);
            device.MachEsJetzt();
            while (port.Busy)
                device.MachEsJetzt();
        }
        device.SimStop();
    }
    SetProgramFolder("");
    state.counters["round trips/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RequestResponseRoundTrip)->ArgName("byLength")->Arg(1)->Arg(0)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
