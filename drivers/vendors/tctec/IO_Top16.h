// The TOP16DIO multi-function board: each device is one channel of a board
// (digital in or out, analogue in with its gain, PWM out, counter in) that
// talks ASCII at 115200 baud, one command answered by one fixed-length
// reply. Several devices, one per channel, share a board: the first to start
// opens it, the others use its handle, and a board has one command
// outstanding at a time, so its channels take turns.
#pragma once

#include "drivers/vendors/ftdi/IO_FTDI.h"
#include "drivers/vendors/tctec/Top16Protocol.h"
#include "hardware/framework/DeviceFields.h"

#include <string>

class TTop16_Port : public TFTDIPort {
    ZK_CLASS(TTop16_Port, TFTDIPort)

public:
    // The port's name and pins for the function of channel n.
    void SetFunction(TTop16Function function, Integer channel);
};

class TTop16 : public TFTDIDevice {
    ZK_ROW_BASE_CLASS(TTop16, TFTDIDevice, Row() ? &Row()->Class : nullptr)

public:
    TTop16();
    explicit TTop16(const TDeviceRow& row);
    ~TTop16() override;

    Cardinal Interval = 0;      // ms until the next turn
    Integer FunctionIndex = 0;  // TTop16Function
    Integer Channel = 1;        // 1..8
    Integer LastPWM = 0;        // the PWM byte sent, +1 until the board acknowledged it
    Cardinal CounterTotal = 0;
    Byte ResetPending = 0;      // the counter's reset pin fell since the last reply
    // The board's read time-out: at 115200 baud a command and its reply
    // take a millisecond, and the board answers at once.
    static constexpr Cardinal ReadTimeoutMs = 150;
    // The reply paired with its command: awaited for the read time-out and
    // the machine's latency, then read as the board's read takes it, whole
    // within the read time-out of its first character, else given up with
    // the characters that came (stray characters never add up to one); the
    // device then stays the board's pending one until the line was quiet
    // for it, so a late answer is dropped, never read by the next channel's
    // command.
    TReplyWait ReplyWait = TReplyWait::Answering(ReadTimeoutMs, TReplyPace::Read(ReadTimeoutMs));
    TDeviceBytes Reply;         // the reply's bytes so far

    TTop16_Port& Port() const { return static_cast<TTop16_Port&>(*Ports[0]); }
    TTop16Function Function() const { return TTop16Function(FunctionIndex); }
    // Limited to the five functions; the port is made anew.
    void SetFunction(Integer function);
    // A device of the same board waits for its reply.
    bool IsBoxPending() const;
    void SendCommand();
    void ReceiveReply();

    std::span<const TDeviceField> Fields() const override;
    void MachEsJetzt() override;
    std::optional<TRefusedReport> RefusedReport() override;
    void applyKonfigData() override;
    void readFromStream(TStream& stream, TReader& reader) override;
    void SimStart() override;
    // The board's handle is closed by the last of its devices to stop.
    void SimStop() override;
};

std::vector<const TDeviceRow*> Top16Rows();
