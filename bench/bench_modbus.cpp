// Modbus TCP requests per second against the tests' libmodbus server on
// 127.0.0.1: one single-request device (read 10 holding registers, clock,
// steps until BSY falls) and, in the same run, a bare libmodbus client loop
// doing the same request. Their ratio is the device's overhead.
#include "hardware/links/ModbusPeer.h"

#include "engine/Globals.h"
#include "hardware/links/IO_Modbus.h"
#include "hardware/links/LinkPools.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<TModbusTCP> ReadRegisters(Word port)
{
    for (const TDeviceRow* row : ModbusDeviceRows())
        if (std::string_view(row->Class.Name) == "TModbus_ReadRegs") {
            std::unique_ptr<TModbusTCP> device(static_cast<TModbusTCP*>(row->Class.Create(row->Class)));
            device->PortNumber = port;
            device->DataPort().BuildChannels(3, 10);
            device->BuildPinList();
            return device;
        }
    return nullptr;
}

void BM_ModbusTcpDevice(benchmark::State& state)
{
    TModbusPeer peer;
    auto device = ReadRegisters(peer.Port());
    device->SimStart();
    TPin& clock = *device->TransmitPort().Pins[0];
    TPin& busy = *device->ReceivePort().Pins[TModbusTCP::BSY];
    for (auto _ : state) {
        clock.SetValue(5.0L);
        device->MachEsJetzt();
        clock.SetValue(0.0L);
        device->MachEsJetzt();
        device->MachEsJetzt();
        while (busy.Value != 0.0L)
            device->MachEsJetzt();
    }
    if (device->ReceivePort().Pins[TModbusTCP::ERR]->Value != 0.0L)
        state.SkipWithError("the device got no valid reply");
    state.SetItemsProcessed(state.iterations());
    device->SimStop();
    StopLinkPools();
    ResetGlobals();
}
BENCHMARK(BM_ModbusTcpDevice)->UseRealTime();

void BM_LibmodbusClient(benchmark::State& state)
{
    TModbusPeer peer;
    modbus_t* client = modbus_new_tcp("127.0.0.1", peer.Port());
    if (modbus_connect(client) != 0) {
        state.SkipWithError("no connection");
        modbus_free(client);
        return;
    }
    uint16_t registers[10];
    for (auto _ : state)
        if (modbus_read_registers(client, 0, 10, registers) != 10)
            state.SkipWithError("no valid reply");
    state.SetItemsProcessed(state.iterations());
    modbus_close(client);
    modbus_free(client);
}
BENCHMARK(BM_LibmodbusClient)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
