// A module with 8 digital lines, each an input or an output by the user's
// choice, and 6 analogue inputs. Its three ports take turns, one text
// command on the line at a time, each acknowledged with 06h: the outputs
// are set on every turn of the output port, the inputs read as two
// hexadecimal digits, one analogue input per turn as three.
#pragma once

#include "drivers/vendors/SerialModule.h"
#include "hardware/framework/ReplyWait.h"

#include <array>
#include <string>
#include <vector>

// The commands and replies of the module.
TDeviceBytes M232SetOutputs(Byte mask);
// A digital reply (the bytes before its 06h): the line bits of its first two
// hexadecimal digits, each byte a character of its own.
Byte M232DigitalValue(const TDeviceBytes& reply);
// An analogue reply: the count 0..4095 of three hexadecimal digits.
Integer M232AnalogValue(const TDeviceBytes& reply);

using TLineDirections = std::array<bool, 8>;   // true: the line is an input

// The digital ports: a pin per line of their direction, by line number.
class TM232DOutPort : public TSerialPort {
    ZK_CLASS(TM232DOutPort, TSerialPort)
public:
    TLineDirections LineIsInput{};
    TReplyWait* Wait = nullptr;   // the device's, for the line the ports share
    TDeviceBytes ReplyBytes;
    void MachEsJetzt() override;
};

class TM232DInPort : public TSerialPort {
    ZK_CLASS(TM232DInPort, TSerialPort)
public:
    // The longest reply's characters (an analogue value's).
    static constexpr std::size_t ReplyLimit = 3;
    TLineDirections LineIsInput{};
    TReplyWait* Wait = nullptr;
    TDeviceBytes ReplyBytes;
    void MachEsJetzt() override;
};

class TM232AInPort : public TSerialPort {
    ZK_CLASS(TM232AInPort, TSerialPort)
public:
    static constexpr Integer ChannelCount = 6;
    TM232AInPort();
    TReplyWait* Wait = nullptr;
    TDeviceBytes ReplyBytes;
    Integer Channel = 0;
    void MachEsJetzt() override;
    // Starts at channel 0 and sends the analogue set-up (not awaited).
    void SimStart() override;
};

class TM232 : public TSerialModule {
    ZK_ROW_BASE_CLASS(TM232, TSerialModule, Row() ? &Row()->Class : nullptr)

public:
    TM232();
    explicit TM232(const TDeviceRow& row);

    TLineDirections LineIsInput;
    std::vector<AnsiString> DirectionNames;   // the direction rows' choices, built on first use
    Integer Phase = 1;   // 0 digital outputs, 1 digital inputs, 2 analogue inputs

    TM232DOutPort& DOut() const { return static_cast<TM232DOutPort&>(*Ports[0]); }
    TM232DInPort& DIn() const { return static_cast<TM232DInPort&>(*Ports[1]); }
    TM232AInPort& AIn() const { return static_cast<TM232AInPort&>(*Ports[2]); }

    // The digital pins anew from the directions.
    void SetLineDirections(const TLineDirections& directions);
    // The directions of the open rows, at once, with the pins editor's ports.
    void ApplyDirectionRows();
    // The direction rows of the lines (0 input, 1 output).
    std::span<const TDeviceField> Fields() const override;

    void MachEsJetzt() override;
    std::optional<TRefusedReport> RefusedReport() override;
    void resetValues() override;
    void SimStart() override;
    void getKonfigData() override;
    void applyKonfigData() override;
    // The device record, the COM number (one raw byte), the 8 directions.
    void writeToStream(TStream& stream, TWriter& writer) override;
    void readFromStream(TStream& stream, TReader& reader) override;
    const TReplyWait& ReplyWait() const { return replyWait_; }

private:
    // No time-out of its own, and a prompt answer: at 2400 baud the longest
    // request (5 bytes) and reply (4 bytes) take 38 ms, the module's own
    // time a few more; a missing answer is given up after that and the
    // machine's latency, and that port's phase asked again.
    TReplyWait replyWait_ = TReplyWait::Answering(50);
};

std::vector<const TDeviceRow*> M232Rows();
