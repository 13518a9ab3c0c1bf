// Serial I/O boxes that answer single command bytes: a set command with its
// data byte is not answered, a read command is answered by one byte (the
// digital inputs, or an analogue input's count 0..255). Every step the
// device refreshes one output port and keeps one read outstanding, never
// waiting: a request goes out in one step and its answer is taken in a later
// one, and nothing is written while the transmit queue is not empty. A box
// is a row: its command bytes and analogue channels.
#pragma once

#include "drivers/vendors/SerialModule.h"
#include "hardware/framework/ReplyWait.h"

#include <vector>

struct TByteCommandProtocol {
    Byte SetOutputs = 0;          // then the pattern of the digital outputs
    Byte ReadInputs = 0;
    const char* AnalogReads = "";    // the read command of each analogue input
    Integer FirstAnalogRead = 0;     // the analogue input read first after creation
    const char* AnalogInName[3] = {};    // before the channel's letter
    Extended AnalogInMax[4] = {};
    const char* AnalogWrites = "";   // the set command of each analogue output; empty: none
    const char* AnalogOutName[3] = {};
    bool ResetWrites = false;     // the reset sets every output to 0
};

struct TByteCommandRow {
    TModuleRow Module;
    TByteCommandProtocol Protocol;
};

class TByteCommandInterface;

// The digital outputs (TSerialDOutPort's channels): the set command and the
// pattern.
class TByteCmdDOutPort : public TSerialDOutPort {
    ZK_CLASS(TByteCmdDOutPort, TSerialDOutPort)
public:
    const TByteCommandProtocol* Protocol = nullptr;
    void Send();
    void resetValues() override;
};

// The analogue outputs: each turn of the port sets one, the last first.
class TByteCmdAOutPort : public TSerialPort {
    ZK_CLASS(TByteCmdAOutPort, TSerialPort)
public:
    const TByteCommandProtocol* Protocol = nullptr;
    Integer Toggle = 0;
    void Build(const TByteCommandProtocol& protocol);
    void Send();
    void resetValues() override;
};

class TByteCmdDInPort : public TSerialDInPort {
    ZK_CLASS(TByteCmdDInPort, TSerialDInPort)
};

class TByteCmdAInPort : public TSerialPort {
    ZK_CLASS(TByteCmdAInPort, TSerialPort)
public:
    const TByteCommandProtocol* Protocol = nullptr;
    Integer ChannelIndex = 0;   // the input the next read is for; kept across runs
    void Build(const TByteCommandProtocol& protocol);
    // The read command of ChannelIndex.
    Byte ReadCommand() const;
    // An answer: the count of ChannelIndex; the next input's turn.
    void TakeAnswer(Byte count);
};

class TByteCommandInterface : public TSerialModule {
    ZK_ROW_BASE_CLASS(TByteCommandInterface, TSerialModule, Row() ? &Row()->Class : nullptr)

public:
    enum TPhase : Byte { DigitalIn, AnalogIn };

    TByteCommandInterface();
    explicit TByteCommandInterface(const TDeviceRow& row);

    TPhase Phase = DigitalIn;   // the input read next, or whose answer is awaited
    Integer OutSelect = 0;      // the output port refreshed next

    const TByteCommandProtocol& Protocol() const { return row_.Protocol; }
    TByteCmdDOutPort& DOut() const { return *dOut_; }
    TByteCmdAOutPort* AOut() const { return aOut_; }
    TByteCmdDInPort& DIn() const { return *dIn_; }
    TByteCmdAInPort& AIn() const { return *aIn_; }
    // The read on the line: its answer is awaited while it is out.
    const TReplyWait& ReplyWait() const { return replyWait_; }

    void MachEsJetzt() override;
    std::optional<TRefusedReport> RefusedReport() override;
    void resetValues() override;
    // The start state first, then the port opens: the reset's zero outputs
    // go out only on a line already open, so a box keeps its outputs until
    // the first step sets them.
    void SimStart() override;

private:
    const TByteCommandRow& row_;
    TByteCmdDOutPort* dOut_ = nullptr;
    TByteCmdAOutPort* aOut_ = nullptr;
    TByteCmdDInPort* dIn_ = nullptr;
    TByteCmdAInPort* aIn_ = nullptr;
    // No time-out of its own: a slow answer is read as its phase's, one that
    // never comes is given up and the phase asked again.
    TReplyWait replyWait_ = TReplyWait::Patient();
};

std::vector<const TDeviceRow*> ByteCommandRows();

