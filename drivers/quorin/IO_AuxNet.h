// The AUX lines of a network module: it reads port C, port D (lines 2..7)
// and its LED, and switches D2..D7 and the LED. It speaks a short text
// protocol directly over UDP: one text per changed output, "GETAUX" as the
// poll, and a reply of four hexadecimal characters.
#pragma once

#include "drivers/quorin/DLG_SelectRavlin.h"
#include "hardware/framework/IO_Interface.h"
#include "platform/UdpClient.h"

// "READ" (letter R: C0..C5, D2..D7, LED) or "WRITE" (W: D2..D7, LED).
class TQUORIN_AUX_NET_DIO : public TIOPort {
    ZK_CLASS(TQUORIN_AUX_NET_DIO, TIOPort)
public:
    void SetLetter(char letter);
};

// The READ port's mask of a reply's value: bits 8..13 are C0..C5, bits
// 2..7 D2..D7, bit 0 the LED.
Word AuxReadMask(Cardinal value);

class TQUORIN_AUX_NET : public TIOInterface {
    ZK_ROW_BASE_CLASS(TQUORIN_AUX_NET, TIOInterface, Row() ? &Row()->Class : nullptr)
public:
    static constexpr Cardinal BackOffMs = 20000;
    static constexpr Integer ReplySize = 4;
    enum : Integer { Read = 0, Write = 1 };

    TQUORIN_AUX_NET();
    explicit TQUORIN_AUX_NET(const TDeviceRow& row);

    AnsiString Host = "0.0.0.0";
    Integer Port = 37155;
    Integer RequestDelay = 200;   // ms
    bool ProhibitWrite = true;
    bool Awaiting = false;
    Cardinal LastRequest = 0;     // MillisecondClock of the last request
    Cardinal BackOff = 0;
    TUdpClient Client;

    void SimStart() override;
    // A send step (the changed outputs, then "GETAUX") or a receive step.
    void MachEsJetzt() override;
    void getKonfigData() override;
    void applyKonfigData() override;
    void writeToStream(TStream& stream, TWriter& writer) override;
    void readFromStream(TStream& stream, TReader& reader) override;
    // The reply's four characters onto the READ pins; false for any other length.
    bool TakeReply(std::string_view reply);

private:
    void SendStep();
    void ReceiveStep();

    TRavlinAddressRows addressRows_;
};

std::vector<const TDeviceRow*> AuxRows();
