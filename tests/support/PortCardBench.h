// A port-I/O card's device on the driver bench over the simulated port
// space, with the card's model plugged in at the device's base address:
//
//   TPortCardBench<TFake8255> card("T8255Interface", 0x300);
//   card.Bench.Start();
//   card.Model.ControlWord;   // 0x8A
//   card.Writes(0x303);       // what reached the control register, in order
//
// Clean() is what every such test ends with: nothing touched a port the
// device did not claim (which would kill a real process) and every access hit
// a register the card has.
#pragma once

#include "fakes/FakePortSpace.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <vector>

template <class Card>
class TPortCardBench {
public:
    using TAccess = TFakePortSpace::TAccess;

    TPortCardBench(const char* deviceClass, Word base) : Model(base), Bench(deviceClass)
    {
        scope_.Space().Plug(Model);
        SetAddress(base);
    }

    TFakePortSpace& Space() const { return scope_.Space(); }
    // The device's address as its settings would leave it.
    void SetAddress(Integer address) const
    {
        Bench.Device().Address = address;
        Bench.Device().updatePorts();
    }
    // The values written to one port, in order.
    std::vector<Word> Writes(Word port) const
    {
        std::vector<Word> values;
        for (const TAccess& access : Space().At(port))
            if (access.Write)
                values.push_back(access.Value);
        return values;
    }
    Integer Reads(Word port) const
    {
        Integer reads = 0;
        for (const TAccess& access : Space().At(port))
            reads += access.Write ? 0 : 1;
        return reads;
    }
    ::testing::AssertionResult Clean() const
    {
        if (Space().Violations != 0)
            return ::testing::AssertionFailure() << Space().Violations << " accesses to ports not claimed";
        if (Model.Stray != 0)
            return ::testing::AssertionFailure() << Model.Stray << " accesses to no register of the card";
        return ::testing::AssertionSuccess();
    }

private:
    TFakePortSpaceScope scope_;

public:
    Card Model;
    TDriverBench Bench;
};
