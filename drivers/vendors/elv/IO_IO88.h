// An 8-in, 8-out board with framed commands (02h, command, data, 03h; the
// data bytes 02h, 03h and 05h escaped by 05h). The device serves its output
// port and its input port in turn, each turn with a 10 ms wait in which the
// circuit keeps stepping but no window message is let in.
#pragma once

#include "drivers/vendors/SerialModule.h"
#include "hardware/framework/ReplyWait.h"

#include <optional>
#include <string>
#include <vector>

// The frames the board reads, and the inputs of one answer (02h "I" data
// 03h, the data unescaped); none for an answer of another shape.
TDeviceBytes IO88SetFrame(Byte data);
std::optional<Byte> IO88Inputs(const TDeviceBytes& answer);

class TIO88DOutPort : public TSerialDOutPort {
    ZK_CLASS(TIO88DOutPort, TSerialDOutPort)
public:
    TIO88DOutPort();
    Word LastSent = 0xFFFF;
    void Transfer();
    // The first pattern of a run is always sent.
    void SimStart() override;
};

class TIO88DInPort : public TSerialDInPort {
    ZK_CLASS(TIO88DInPort, TSerialDInPort)
public:
    TIO88DInPort();
    // The longest reply kept (STX, 'I', an escaped byte, ETX fit) and the
    // most one step reads.
    static constexpr std::size_t ReplyLimit = 10;
    static constexpr std::size_t StepReadLimit = 256;
    // An answer ends at its 03h (an 03h of data is escaped); one that does
    // not end keeps its start.
    static inline const TLineFramer Answers{.Delimiter = "\x03", .Limit = ReplyLimit,
                                            .AtLimit = TLineFramer::TAtLimit::KeepStart, .KeepDelimiter = true};
    TDeviceBytes ReplyBytes;   // the answer begun
    TRefusedBytes Refused;   // the bytes of answers of another shape, or of none asked
    // The input requests whose answers may still come.
    TOpenAskings Asked;
    TDeviceBytes LastAnswer;   // the last answer taken
    void Transfer();
    // The whole answers queued, each taken for the oldest asking left.
    void TakeAnswers();
    void SimStart() override;
    std::optional<TRefusedReport> RefusedReport() override;
};

// Off the shared reply pairing: every input request is the same, and each
// whole answer names itself ("I") and carries all eight inputs, so it reads
// right whichever request it answers.
class TIO88 : public TSerialModule {
    ZK_ROW_BASE_CLASS(TIO88, TSerialModule, Row() ? &Row()->Class : nullptr)

public:
    TIO88();
    explicit TIO88(const TDeviceRow& row);

    bool NextIsOut = false;

    TIO88DOutPort& OutPort() const { return static_cast<TIO88DOutPort&>(*Ports[0]); }
    TIO88DInPort& InPort() const { return static_cast<TIO88DInPort&>(*Ports[1]); }

    void MachEsJetzt() override;
    void SimStart() override;
};

std::vector<const TDeviceRow*> IO88Rows();
