// A serial module started on its fake line and fed the fuzz input in pieces,
// each a length byte and that many bytes, stepped 20 times a piece on the
// fake clock (7 ms a step, waits 1 ms a turn), check run after each step.
#pragma once

#include "FuzzSupport.h"

#include "drivers/vendors/SerialModule.h"
#include "fakes/FakeSerialLine.h"
#include "hardware/framework/DeviceRow.h"
#include "hardware/framework/Transport.h"
#include "platform/Clock.h"

#include <cstdint>
#include <string_view>
#include <vector>

// One step as the hardware component runs it: the step, then the question
// for what the device refused (the component's to show).
inline void StepModule(TSerialModule& device)
{
    device.MachEsJetzt();
    (void)device.RefusedReport();
}

template <class Check>
void FeedModuleInPieces(TSerialModule& device, Integer com, TFakeLineDevice& line, TFakeClock& clock,
                        TFuzzInput& input, std::size_t maxPieces, Check check)
{
    const auto idle = [&clock] { clock.AdvanceMs(1); };
    device.OnIdle = idle;
    for (const auto& port : device.Ports)
        port->OnIdle = idle;
    device.SetComPort(com);
    device.SimStart();
    for (std::size_t piece = 0; piece < maxPieces && !input.Empty(); ++piece) {
        const std::size_t length = input.Byte();
        const std::string_view bytes = input.Rest().substr(0, length);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            input.Byte();
        line.Send(bytes);
        for (int step = 0; step < 20; ++step) {
            clock.AdvanceMs(7);
            StepModule(device);
            check(device);
        }
    }
    device.SimStop();
}

// One input of the serial device targets: its first byte picks the path (0 the
// device record, 1 the line, 2 the reply decoders), its second the device row.
template <class Record, class Receive, class Decode>
int RunModuleFuzzInput(const std::uint8_t* data, std::size_t size, const std::vector<const TDeviceRow*>& rows,
                       Record record, Receive receive, Decode decode)
{
    TFuzzInput input(data, size);
    const Byte selector = input.Byte();
    const TDeviceRow& row = *rows[input.Byte() % rows.size()];
    switch (selector) {
    case 0:
        record(row, input.Rest());
        break;
    case 1:
        receive(row, input);
        break;
    case 2:
        decode(input.Rest());
        break;
    default:
        break;
    }
    return 0;
}
