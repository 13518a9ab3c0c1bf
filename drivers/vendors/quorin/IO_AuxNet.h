// The AUX lines of a network module: it reads port C, port D (lines 2..7)
// and its LED, and switches D2..D7 and the LED. It speaks a short text
// protocol directly over UDP: one text per changed output, "GETAUX" as the
// poll, and a reply of four hexadecimal characters.
#pragma once

#include "drivers/vendors/quorin/QuorinModule.h"

// "READ" (letter R: C0..C5, D2..D7, LED) or "WRITE" (W: D2..D7, LED).
class TQUORIN_AUX_NET_DIO : public TIOPort {
    ZK_CLASS(TQUORIN_AUX_NET_DIO, TIOPort)
public:
    void SetLetter(char letter);
};

// The READ port's mask of a reply's value: bits 8..13 are C0..C5, bits
// 2..7 D2..D7, bit 0 the LED.
Word AuxReadMask(Cardinal value);

class TQUORIN_AUX_NET : public TQuorinModule {
    ZK_ROW_BASE_CLASS(TQUORIN_AUX_NET, TSerialInterface, Row() ? &Row()->Class : nullptr)
public:
    static constexpr Integer ReplySize = 4;
    enum : Integer { Read = 0, Write = 1 };

    TQUORIN_AUX_NET();
    explicit TQUORIN_AUX_NET(const TDeviceRow& row);

    Integer RequestDelay = 200;   // ms

    // The reply's four characters onto the READ pins; false for any other length.
    bool TakeReply(const TDeviceBytes& reply);

    // "Optionen" with the request delay, the module's record.
    std::span<const TDeviceField> Fields() const override;

protected:
    // The changed outputs, then "GETAUX".
    void SendStep() override;
    void ReceiveStep() override;
};

std::vector<const TDeviceRow*> AuxRows();
