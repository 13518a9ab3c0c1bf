// What one conversion or transfer of the line-clocked devices costs, on the
// fake line bus with a model of each chip: the line changes it makes (each
// an escape-function system call on a real port), the time it keeps the
// device busy on the bus clock (bus_ms, the drivers' own waits; the clock
// moves 20 µs per read, so the microsecond busy waits of the converters
// count as 20 µs each) and the processor time of the driver code around
// them.
#include "drivers/vendors/common/IO_LineADC.h"
#include "drivers/vendors/kolter/IO_KolterUSB.h"
#include "drivers/vendors/kolter/IO_VModul.h"
#include "engine/Globals.h"
#include "fakes/ComPortFolder.h"
#include "fakes/FakeLineChips.h"
#include "platform/ClassRegistry.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

constexpr Integer Com = 3;

template <class Device>
std::unique_ptr<Device> Make(const char* name, const std::vector<const TDeviceRow*>& rows)
{
    for (const TDeviceRow* row : rows)
        if (std::string_view(row->Class.Name) == name)
            return std::unique_ptr<Device>(static_cast<Device*>(row->Class.Create(row->Class)));
    return nullptr;
}

// Runs one transfer per iteration, with the pause the device needs between
// them on the bus clock, and reports the bus's counts per transfer.
void Measure(benchmark::State& state, TFakeLineBus& bus, const std::function<void()>& transfer, Int64 pauseMs)
{
    Int64 busNs = 0;
    Integer escapes = 0;
    Integer bytes = 0;
    for (auto _ : state) {
        bus.Clock().AdvanceMs(pauseMs);
        bus.Clear();
        const Int64 start = bus.Now();
        transfer();
        busNs += bus.Now() - start;
        escapes += bus.Escapes();
        bytes += bus.BytesWritten();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["line_changes"] = escapes / n;
    state.counters["bytes"] = bytes / n;
    state.counters["bus_ms"] = static_cast<double>(busNs) / n / 1e6;
}

struct TBusSetup {
    TBusSetup()
    {
        SimSpeedFast = true;
        folder.Map({{Com, folder.File("bus")}});
        line = lines.Add(folder.File("bus"));
    }
    TComPortFolder folder;
    TFakeSerialLines lines;
    std::shared_ptr<TFakeLineDevice> line;
};

template <class Chip>
void ConverterConversion(benchmark::State& state, const char* name, Int64 pauseMs)
{
    TBusSetup setup;
    Chip chip;
    TFakeLineBus bus(setup.line, chip);
    auto device = Make<TLineADC>(name, LineADCRows());
    device->SetComPort(Com);
    device->SimStart();
    Measure(state, bus, [&] { device->MachEsJetzt(); }, pauseMs);
    device->SimStop();
}

void BM_Serai18(benchmark::State& state) { ConverterConversion<TSerai18Chip>(state, "TSerai18_API", 0); }
void BM_Serai610(benchmark::State& state)
{
    TBusSetup setup;
    TSerai610Chip chip;
    TFakeLineBus bus(setup.line, chip);
    bus.Drive(TBusLine::Dsr, true);
    auto device = Make<TLineADC>("TSerai610_API", LineADCRows());
    device->SetComPort(Com);
    device->SimStart();
    Measure(state, bus, [&] { device->MachEsJetzt(); }, 3);
    device->SimStop();
}
void BM_Serai812(benchmark::State& state) { ConverterConversion<TSerai812Chip>(state, "TSerai812_API", 0); }
void BM_Conrad8(benchmark::State& state) { ConverterConversion<TConrad8Chip>(state, "T8KanalInterface_API", 2); }
// All eight channels.
void BM_Ads12(benchmark::State& state) { ConverterConversion<TADS12Chip>(state, "TADS12_API", 0); }
void BM_Ltc2400(benchmark::State& state) { ConverterConversion<TLTC2400Chip>(state, "TLTC2400", 200); }

// A relay word on RS232 (argument 0) or USB (1).
void BM_VModulRelayWord(benchmark::State& state)
{
    const bool usb = state.range(0) != 0;
    TBusSetup setup;
    TShiftIOChip chip(usb ? TShiftChip::TClock::ZeroByte : TShiftChip::TClock::BreakPulse, usb);
    TFakeLineBus bus(setup.line, chip);
    auto device = Make<TVModul>(usb ? "TVModulUSB" : "TVModul", VModulRows());
    device->Address = Com;
    device->updatePorts();
    device->SimStart();
    Word word = 0;
    Measure(state, bus, [&] { device->OutPort().set_relais(++word); }, 0);
    device->SimStop();
}

// One input scan on RS232 (0) or USB (1).
void BM_VModulInputScan(benchmark::State& state)
{
    const bool usb = state.range(0) != 0;
    TBusSetup setup;
    TShiftIOChip chip(usb ? TShiftChip::TClock::ZeroByte : TShiftChip::TClock::BreakPulse, usb);
    TFakeLineBus bus(setup.line, chip);
    auto device = Make<TVModul>(usb ? "TVModulUSB" : "TVModul", VModulRows());
    device->Address = Com;
    device->updatePorts();
    device->SimStart();
    Measure(state, bus, [&] { device->InPort().MachEsJetzt(); }, 20);
    device->SimStop();
}

// One A/D channel: the request turn and the answer turn, RS232 (0) or USB (1).
void BM_VModulADChannel(benchmark::State& state)
{
    const bool usb = state.range(0) != 0;
    TBusSetup setup;
    TVModulADChip chip(usb ? TShiftChip::TClock::ZeroByte : TShiftChip::TClock::BreakPulse, true, usb);
    TFakeLineBus bus(setup.line, chip);
    auto device = Make<TVModulAD>(usb ? "TVModulADUSB" : "TVModulAD", VModulRows());
    device->Address = Com;
    device->updatePorts();
    device->SimStart();
    Measure(state, bus, [&] {
        device->MachEsJetzt();
        bus.Clock().AdvanceMs(9);
        device->MachEsJetzt();
    }, 9);
    device->SimStop();
}

// A counter reading (two writes and two reads of 16 bits).
void BM_MiniCounterReading(benchmark::State& state)
{
    TBusSetup setup;
    TMiniCounterChip chip;
    TFakeLineBus bus(setup.line, chip);
    auto device = Make<TKolterUSBInterface>("TMini_Counter", KolterUSBRows());
    device->SetComPort(Com);
    device->SimStart();
    auto& port = static_cast<TMini_CounterInPort&>(*device->Ports[0]);
    Measure(state, bus, [&] { benchmark::DoNotOptimize(port.ReadCounter()); }, 0);
    device->SimStop();
}

BENCHMARK(BM_Serai18)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Serai610)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Serai812)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Conrad8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ads12)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ltc2400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VModulRelayWord)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VModulInputScan)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VModulADChannel)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MiniCounterReading)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
