// A plug-in card with an 8255 in mode 0 at a base address B, by direct port
// I/O: ports A (B), B (B + 1) and the two halves of C (read at B + 2, written
// bit by bit through set/reset commands to the control register B + 3), each
// an input or an output as the control word says. The control word reaches
// the card at every start.
#pragma once

#include "hardware/framework/PortAccess.h"

#include <vector>

// One port of the chip by its group (0 A, 1 B, 2 C low, 3 C high): its pins,
// its captions for either direction and its transfer. The halves of C hold
// the control register's address.
class T8255Port : public TIOPort {
    ZK_ABSTRACT_CLASS(T8255Port, TIOPort)

public:
    enum TGroup : Integer { PortA, PortB, PortCL, PortCH };

    T8255Port(TGroup group, const TPortAccess& access);

    const TGroup Group;

    // The direction with the caption of that direction in the program's
    // language and the pins' short names.
    virtual void SetAsInput();
    virtual void SetAsOutput();
    // The group's bit in the control word while it is an input.
    Byte InputBit() const;
    // Nothing while the address is below LowestPort.
    void MachEsJetzt() override;

private:
    void SetDirection(bool input);
    const TPortAccess& access_;
};

class T8255Interface : public TTVicInterface {
    ZK_ROW_BASE_CLASS(T8255Interface, TTVicInterface, Row() ? &Row()->Class : nullptr)

public:
    static constexpr Byte NewControlWord = 0x8A;   // A and C low outputs, B and C high inputs

    T8255Interface();
    explicit T8255Interface(const TDeviceRow& row);

    Byte ControlWord = NewControlWord;

    T8255Port& Port(Integer group) const { return static_cast<T8255Port&>(*Ports[std::size_t(group)]); }

    // A: B, B: B + 1, both halves of C: B + 3.
    void updatePorts() override;
    // The control word to the card, then every pin 0.
    void resetValues() override;
    void SimStart() override;
    std::span<const TDeviceField> Fields() const override;
    void applyKonfigData() override;
    // The control word rules the ports' directions; one outside a byte is a
    // damaged record, and only its direction bits are kept (mode 0).
    void readFromStream(TStream& stream, TReader& reader) override;

private:
    // Each port's direction from the control word.
    void PortsFromControlWord();
};

std::vector<const TDeviceRow*> Chip8255Rows();
