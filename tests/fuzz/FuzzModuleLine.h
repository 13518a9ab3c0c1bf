// A serial module started on its fake line and fed the fuzz input in pieces,
// each a length byte and that many bytes, stepped 20 times a piece on the
// fake clock (7 ms a step, waits 1 ms a turn), check run after each step.
#pragma once

#include "FuzzSupport.h"

#include "drivers/modules/SerialModule.h"
#include "fakes/FakeSerialLine.h"
#include "platform/Clock.h"

#include <string_view>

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
            device.MachEsJetzt();
            check(device);
        }
    }
    device.SimStop();
}
