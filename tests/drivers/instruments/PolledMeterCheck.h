// A meter of a type code behind the instrument device on a pty, with the
// watchdog (and so the polling decoders' polls) on a fake clock.
#pragma once

#include "MeterTestSupport.h"
#include "drivers/instruments/IO_DMM.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

struct TMeterRun {
    TMeterRun(Byte typeCode) : clock(1'000'000'000), installed(clock)
    {
        RegisterClass(DMMRows()[0]->Class);
        device.reset(static_cast<TDMMInterface*>(CreateObjectByName("TDMMInterface")));
        device->SetType(typeCode);
        device->SetComPort(MeterCom);
        device->SimStart();
    }
    ~TMeterRun() { device->SimStop(); }

    TSerialMultimeter& Decoder() const { return device->Decoder(); }
    double Channel(Integer k) const { return static_cast<double>(device->getOutputValue(k - 1)); }
    double Error() const { return static_cast<double>(device->getOutputValue(Decoder().KanalAnz())); }
    // The bytes written and waiting in the decoder's queue (a stream meter
    // with a receive event of its own may have taken them already).
    void Send(const std::string& bytes) { meter.pty.Device.Write(bytes); }
    bool SendAndWait(const std::string& bytes)
    {
        Send(bytes);
        return WaitFor([&] { return Decoder().Comm().InQueue() >= static_cast<Integer>(bytes.size()); });
    }
    // The next watchdog tick (a poll) is due.
    void Poll() { clock.AdvanceMs(Decoder().WatchdogTimer.Interval()); }
    // A silent tick has counted.
    bool SilentTick()
    {
        const Integer misses = Decoder().MissCount;
        Poll();
        return WaitFor([&] { return Decoder().MissCount != misses; });
    }
    bool WaitChannel(Integer k, double value) const
    {
        return WaitFor([&] { return std::fabs(Channel(k) - value) <= 1E-9 * std::max(1.0, std::fabs(value)); });
    }

    TFakeClock clock;
    TScopedClock installed;
    TPtyMeter meter;
    std::unique_ptr<TDMMInterface> device;
};
