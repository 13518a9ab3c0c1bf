// One 8254 counter of an ME-1400, ME-4600 or ME-8100 card, through the
// counter entries of the card's library, which this device binds a second
// time by itself (per card family, on its first start). A falling edge of
// the load input "|LD" loads the start value "I" into the counter; the count
// "Z" is read every step, after which the port pauses 10 ms.
#pragma once

#include "hardware/framework/LibraryInterface.h"

#include <array>

enum : Byte { ME8254CardME1400, ME8254CardME4600, ME8254CardME8100 };

class TME8254Port : public TIOPort {
    ZK_CLASS(TME8254Port, TIOPort)

public:
    Byte CardType = ME8254CardME1400;
    Integer Counter = 0;
    Byte Mode = 0;
};

class TME8254LadeRegister : public TME8254Port {
    ZK_CLASS(TME8254LadeRegister, TME8254Port)

public:
    TME8254LadeRegister();
    bool LastLoad = false;   // the load pin's level in the step before; kept across runs

    // The mode as the card family's library takes it.
    Cardinal ModeCode() const;
    void MachEsJetzt() override;
};

class TME8254CounterRegister : public TME8254Port {
    ZK_CLASS(TME8254CounterRegister, TME8254Port)

public:
    TME8254CounterRegister();
    void MachEsJetzt() override;
};

class TME8254 : public TLibraryInterface {
    ZK_ROW_BASE_CLASS(TME8254, TLibraryInterface, Row() ? &Row()->Class : nullptr)

public:
    static constexpr Integer Counters = 30;
    static constexpr Integer Modes = 6;
    static constexpr Integer Sources = 4;   // "SUB D", "1 MHZ", "10 MHZ", "PREVIOUS"

    TME8254();
    explicit TME8254(const TDeviceRow& row);

    Integer CardType = ME8254CardME1400;
    Integer Counter = 0;
    Integer Mode = 0;
    Integer Source = 0;   // the ME-1400's clock source only

    // Also binds the card family's counter entries of CardType.
    void updatePorts() override;
    std::span<const TDeviceField> Fields() const override;
    void applyKonfigData() override;
    void readFromStream(TStream& stream, TReader& reader) override;
    void SimStart() override;
};

// Binds the counter entries of a card family; true once they are bound.
bool LoadMe8254Dll(Integer cardType);

std::vector<const TDeviceRow*> ME8254Rows();
