// H-TRONIC I/O modules on a Bluetooth serial link: eight 12-bit inputs
// polled with "c09" (17 bytes back), eight outputs sent on change and
// acknowledged with 6 bytes, one request on the line at a time. A reply
// not in within the module's bound is given up and its request asked again
// before anything else goes; an answer 5 s overdue since its first asking,
// or an error of the line, restarts the link. The HB627 has no outputs, the
// HB628 a module watchdog.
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
    bool Again = false;       // the poll was given up: it goes again first
    Cardinal AskedAt = 0;     // the tick count of the poll's first asking
    TDeviceBytes Reply;

    // The reply's bytes onto the buffer (17 at most); a whole reply sets the channels.
    void TakeReply(const TDeviceBytes& bytes);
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
    bool AckAwaited = false;   // the command sent is owed its acknowledgement
    bool TimedOut = false;
    bool Again = false;        // the acknowledgement was given up: the command goes again
    Cardinal AskedAt = 0;      // the tick count of the command's first sending
    TDeviceBytes Command;      // the command last sent
    TDeviceBytes Ack;

    // Sends a command (when the line is open) and waits for its
    // acknowledgement; sent again, it keeps the tick of its first sending.
    void Send(TDeviceBytes command);
    void TakeAck(const TDeviceBytes& bytes);
    void MachEsJetzt() override;
    void SimStart() override;
};

// The output command: 'c', '1', '9', the mask and its complement.
TDeviceBytes HTronicOutputCommand(Byte mask);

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
    // One request on the line at a time: the inputs' poll or a command.
    TReplyWait replyWait_;
};

std::vector<const TDeviceRow*> HTronicBluetoothRows();
