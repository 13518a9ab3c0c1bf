// The Kolter PCI digital cards (8 or 16 relays, 16 relays with 16 opto
// inputs, 16 TTL or 16 opto inputs and outputs) at a base address B by
// direct port I/O: all outputs as one word at B, the inputs as bytes at B + 4
// and B + 5, every port in one access per step. Opto inputs are active low.
#pragma once

#include "drivers/vendors/kolter/KolterPortCard.h"

#include <vector>

// One port of a card by its kind (8 relays, 16 relays, opto outputs, TTL
// outputs, opto inputs, TTL inputs): its pins and its transfer.
class TKolterDigitalPort : public TIOPort {
    ZK_ABSTRACT_CLASS(TKolterDigitalPort, TIOPort)

public:
    enum TKind : Integer { Rel8, Rel16, Opto16Out, TTL16Out, Opto16In, TTL16In };

    TKolterDigitalPort(TKind kind, const TPortAccess& access);

    const TKind Kind;
    // Nothing while the address is below LowestPort.
    void MachEsJetzt() override;

private:
    const TPortAccess& access_;
};

class TPCIDigitalkarte : public TKolterPortInterface {
    ZK_ROW_BASE_CLASS(TPCIDigitalkarte, TKolterPortInterface, Row() ? &Row()->Class : nullptr)

public:
    static constexpr Integer CardTypes = 5;

    TPCIDigitalkarte();
    explicit TPCIDigitalkarte(const TDeviceRow& row);

    Byte CardType = 4;   // "16 IN  / 16 OUT (OPTO)"

    // The ports of a card type at the device's address; none for another type.
    void BuildPorts(Integer type);
    // The open type row rebuilds the ports at once.
    void TypeChanged(Integer type);

    std::span<const TDeviceField> Fields() const override;
    void applyKonfigData() override;
};

std::vector<const TDeviceRow*> PCIDigitalRows();
