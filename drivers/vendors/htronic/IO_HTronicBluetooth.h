// H-TRONIC I/O modules on a Bluetooth serial link: eight 12-bit inputs
// polled with "c09" (17 bytes back), eight outputs sent on change and
// acknowledged with 6 bytes, one request on the line at a time. An answer
// 5 s overdue (no byte of it for as long) or an error of the line restarts
// the link. The HB627 has no outputs, the HB628 a module watchdog.
#pragma once

#include "drivers/vendors/SerialModule.h"
#include "hardware/framework/ReplyWait.h"

#include <string>

class THTronic_BT_ModulAInPort : public TSerialPort {
    ZK_CLASS(THTronic_BT_ModulAInPort, TSerialPort)

public:
    static constexpr std::size_t ReplyLength = 17;

    THTronic_BT_ModulAInPort();

    TReplyWait* Wait = nullptr;   // the module's, for the line both ports share
    bool TimedOut = false;
    std::string Reply;

    // The reply's bytes onto the buffer (17 at most); a whole reply sets the channels.
    void TakeReply(std::string_view bytes);
    void MachEsJetzt() override;
    void SimStart() override;
};

class THTronic_BT_ModulDOutPort : public TSerialPort {
    ZK_CLASS(THTronic_BT_ModulDOutPort, TSerialPort)

public:
    static constexpr std::size_t AckLength = 6;

    THTronic_BT_ModulDOutPort();

    Byte LastMask = 0;
    TReplyWait* Wait = nullptr;
    bool AckAwaited = false;   // the wait's reply is this port's acknowledgement
    bool TimedOut = false;
    std::string Ack;

    // Waits for the acknowledgement of a command just sent.
    void AwaitAck();
    void TakeAck(std::string_view bytes);
    void MachEsJetzt() override;
    void SimStart() override;
};

// The output command: 'c', '1', '9', the mask and its complement.
std::string HTronicOutputCommand(Byte mask);

class THTronic_BT_Modul : public TSerialModule {
    ZK_ROW_BASE_CLASS(THTronic_BT_Modul, TSerialModule, Row() ? &Row()->Class : nullptr)

public:
    THTronic_BT_Modul();
    explicit THTronic_BT_Modul(const TDeviceRow& row);

    std::span<const TDeviceField> Fields() const override;

    bool Watchdog = false;   // HB628: the module's own watchdog on

    THTronic_BT_ModulAInPort& AIn() const { return static_cast<THTronic_BT_ModulAInPort&>(*Ports[0]); }
    // None on the HB627.
    THTronic_BT_ModulDOutPort* DOut() const;
    bool HasWatchdog() const;

    void setDefaultComParams() override;
    void MachEsJetzt() override;
    // The HB628 then switches its watchdog and waits for the acknowledgement.
    void SimStart() override;
    std::optional<TRefusedReport> RefusedReport() override;

private:
    // Stop, 100 ms, start.
    void Reconnect();
    bool reconnecting_ = false;   // a new start inside the run keeps the run's counts
    // One request on the line at a time: the inputs' poll or an output
    // command; an answer 5 s overdue (no byte for as long) restarts the link.
    TReplyWait replyWait_;
};

std::vector<const TDeviceRow*> HTronicBluetoothRows();
