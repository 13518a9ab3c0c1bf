// A converter box's device on the driver bench over a UART in the simulated
// port space, with the box's chip model on the UART's modem lines:
//
//   TUartBench<TSerai812Chip> box("TSerai812");
//   box.Start();
//   box.Bench.Step();
//   box.Box.Controls;            // what the chip was told
//   box.Writes(0x3FC);           // what reached the MCR, in order
//
// The line bus's clock is the program's clock while the bench exists: every
// read of it moves it 1 µs (about one port access) and every board step
// during a wait 1 ms.
#pragma once

#include "fakes/FakeLineBus.h"
#include "fakes/FakePcPorts.h"
#include "support/PortCardBench.h"

template <class Chip>
class TUartBench : public TPortCardBench<TFakeUart> {
public:
    explicit TUartBench(const char* deviceClass, Word base = 0x3F8)
        : TPortCardBench<TFakeUart>(deviceClass, base), Bus(Model.Line, Box, 1'000)
    {
    }

    void Start()
    {
        Bench.Start();
        for (const auto& port : Bench.Device().Ports) {
            port->OnIdle = [this, step = port->OnIdle] {
                Bus.Clock().AdvanceMs(1);
                step();
            };
        }
    }

    // The register accesses of the transfer from here on.
    void ClearLog()
    {
        Space().Log.clear();
        Bus.Clear();
    }
    Extended Value(Integer pin) const { return Bench.Device().Ports.at(0)->Pins.at(pin)->Value; }
    Integer Raw(Integer pin) const { return Bench.Device().Ports.at(0)->Pins.at(pin)->GetRawValue(); }

    Chip Box;   // the converter's chip model
    TFakeLineBus Bus;
};
