// Digital I/O boards that share one framed byte protocol: a frame starts
// with 01h and ends with 04h, its bytes 01h, 04h and 10h are stuffed, a set
// frame is answered by 04h and a read frame by the stuffed input bytes. The
// device alternates between its output port and its input port, one request
// on the line at a time. A board of the protocol is a row: its frames,
// stuffing codes, mask width and channel names.
#pragma once

#include "drivers/vendors/SerialModule.h"
#include "hardware/framework/ReplyWait.h"

#include <optional>
#include <vector>

// The protocol of one board.
struct TFramedProtocol {
    TByteStuffing Stuffing;
    Byte SetCommand = 'A';          // the set frame: 01h, command, mask bytes, checksum, 04h
    Integer MaskBytes = 1;          // 1: eight channels, 2: sixteen (low byte first)
    const char* ReadFrame = "";     // the read frame as sent
    const char* ResetFrame = "";    // sent at the output port's start and awaited; empty: none
    bool NeedsComNumber = false;    // steps only while its port has a number
    // Channel names: the short-name prefix of each bank of eight (one bank
    // for an 8-bit mask). With PinNumbers the descriptions read "Ausgang A0 -
    // Pin 2" (the bank's letter, the connector pin), else "Relais 1" and the
    // channels count from 1.
    const char* OutShort[2] = {};
    const char* InShort[2] = {};
    const char* OutTerm = "Ausgang";
    bool PinNumbers = false;
    // The ports' captions; none: the channels' term and " 1-8".
    const char* OutPortName[3] = {};
    const char* InPortName[3] = {};
};

struct TFramedRow {
    TModuleRow Module;
    TFramedProtocol Protocol;
};

// The frames of the protocol, as the board reads and writes them.
TDeviceBytes FramedSetFrame(const TFramedProtocol& protocol, Word mask);
// The input bits of a read reply (from its 01h to its 04h): the data bytes
// after the 01h, unstuffed; none when the reply is not exactly 01h, its data
// bytes and the 04h.
std::optional<Word> FramedInputs(const TFramedProtocol& protocol, const TDeviceBytes& reply);
// Whether a read reply begun on held (its 01h first, its 04h not yet come)
// holds more bytes than its data bytes: no byte after them but the 04h is
// part of it.
bool FramedOverlong(const TFramedProtocol& protocol, const TDeviceBytes& held);

class TFramedDOutPort : public TSerialPort {
    ZK_CLASS(TFramedDOutPort, TSerialPort)
public:
    const TFramedProtocol* Protocol = nullptr;
    TReplyWait* Wait = nullptr;   // the device's, for the line both ports share
    Integer LastMask = -1;   // -1 forces a send
    TDeviceBytes ReplyBytes;

    void Build(const TFramedProtocol& protocol);
    void MachEsJetzt() override;
    // Sends the reset frame where the board has one.
    void SimStart() override;
};

class TFramedDInPort : public TSerialPort {
    ZK_CLASS(TFramedDInPort, TSerialPort)
public:
    static constexpr std::size_t ReplyLimit = 10;

    const TFramedProtocol* Protocol = nullptr;
    TReplyWait* Wait = nullptr;   // the device's, for the line both ports share
    TDeviceBytes ReplyBytes;

    void Build(const TFramedProtocol& protocol);
    void MachEsJetzt() override;
};

class TFramedIOInterface : public TSerialModule {
    ZK_ROW_BASE_CLASS(TFramedIOInterface, TSerialModule, Row() ? &Row()->Class : nullptr)

public:
    TFramedIOInterface();
    explicit TFramedIOInterface(const TDeviceRow& row);

    Integer Phase = 1;   // 0: the output port's turn, 1: the input port's

    const TFramedProtocol& Protocol() const { return row_.Protocol; }
    TFramedDOutPort& OutPort() const { return static_cast<TFramedDOutPort&>(*Ports[0]); }
    TFramedDInPort& InPort() const { return static_cast<TFramedDInPort&>(*Ports[1]); }

    void MachEsJetzt() override;
    std::optional<TRefusedReport> RefusedReport() override;
    void SimStart() override;
    void resetValues() override;
    const TReplyWait& ReplyWait() const { return replyWait_; }

private:
    const TFramedRow& row_;
    // No time-out of its own, and a prompt answer: at 38400 baud with odd
    // parity and 2 stop bits the longest frame out (8 bytes) and reply (7)
    // take 5 ms, a relay's switching some 10 ms more; a missing 04h is given
    // up after that and the machine's latency, and that port's phase asked
    // again.
    TReplyWait replyWait_ = TReplyWait::Answering(20);
};

std::vector<const TDeviceRow*> FramedIORows();
