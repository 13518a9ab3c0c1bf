// The ChromoFlex LED controller: a falling edge of the clock sends one USP3
// frame (start byte, 24-bit address, data length, command, data, CRC-16
// high byte first), every byte after the start byte escaped. Nothing is read.
#pragma once

#include "drivers/vendors/SerialModule.h"

#include <string>
#include <string_view>

// The frame before escaping, and as sent. The address is limited to
// 0..16777215, the command to 0..255 and the data to 65535 bytes (the
// length field's range); the frame is as long as its data needs.
TDeviceBytes ChromoFlexFrame(Extended address, Extended command, const TDeviceBytes& data);
TDeviceBytes ChromoFlexEscaped(const TDeviceBytes& frame);

class TChromoFlexOutPort : public TSerialPort {
    ZK_CLASS(TChromoFlexOutPort, TSerialPort)

public:
    TChromoFlexOutPort();
    void MachEsJetzt() override;
};

class TChromoFlex : public TSerialModule {
    ZK_ROW_BASE_CLASS(TChromoFlex, TSerialModule, Row() ? &Row()->Class : nullptr)

public:
    TChromoFlex();
    explicit TChromoFlex(const TDeviceRow& row);

    TChromoFlexOutPort& Out() const { return static_cast<TChromoFlexOutPort&>(*Ports[0]); }
};

// ChromoFlex's byte stuffing: CAh as CBh 00h, CBh as CBh 01h.
inline constexpr TByteStuffing ChromoFlexEscaping = {.Escape = 0xCB,
                                                     .Codes = {{{0xCA, 0x00}, {0xCB, 0x01}, {0xCA, 0x00}}}};

std::vector<const TDeviceRow*> ChromoFlexRows();
