// A chain of 8-relay cards on one COM port, each card with its own address
// and one output port: every step a card whose relay pattern changed gets
// the 4-byte set command. The cards' answers are not read.
#pragma once

#include "drivers/vendors/SerialModule.h"

#include <string>

// The command frame: command, card address, data, and their XOR.
TDeviceBytes SerRelaisFrame(Byte command, Byte address, Byte data);

class TSerRelaisOutPort : public TSerialPort {
    ZK_CLASS(TSerRelaisOutPort, TSerialPort)
public:
    Byte CardAddress = 1;
    Byte LastSent = 0;   // kept across runs: an unchanged pattern is not sent again

    void SetCardAddress(Byte address);
    void MachEsJetzt() override;
};

class TSerRelais : public TSerialModule {
    ZK_ROW_BASE_CLASS(TSerRelais, TSerialModule, Row() ? &Row()->Class : nullptr)

public:
    static constexpr Integer MaxCards = 60;

    TSerRelais();
    explicit TSerRelais(const TDeviceRow& row);

    std::span<const TDeviceField> Fields() const override;

    Integer KartenAnz = 1;

    TSerRelaisOutPort& Card(Integer index) const { return static_cast<TSerRelaisOutPort&>(*Ports.at(index)); }
    // Clamped to 1..60; the cards are made anew.
    // The record: the card count (a typed integer), the device record, the
    // COM number (a typed integer).
    void SetKartenAnz(Integer count);

    // Opens the port, then initialises the chain (addressed to card 1).
    void SimStart() override;
};

std::vector<const TDeviceRow*> SerRelaisRows();
