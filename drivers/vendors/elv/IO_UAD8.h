// The ELV UAD 8: eight A/D channels behind an FTDI chip, read one request
// and one reply at a time over the simulation steps, never waiting inside a
// step. A reply is STX, four digits in millivolts, ETX.
#pragma once

#include "drivers/vendors/elv/IO_ElvConverter.h"
#include "hardware/framework/ReplyWait.h"

#include <vector>

class TUAD8AINPort : public TIOPort {
    ZK_CLASS(TUAD8AINPort, TIOPort)

public:
    TUAD8AINPort();
};

class TUAD8 : public TElvConverter {
    ZK_ROW_BASE_CLASS(TUAD8, TElvConverter, Row() ? &Row()->Class : nullptr)

public:
    TUAD8();
    explicit TUAD8(const TDeviceRow& row);

    TDeviceBytes ReplyBytes;
    // The reply paired with its channel's request: collected while its bytes
    // keep coming (never asked again meanwhile, so no answer comes twice).
    // The converter sets no time-out and answers at once: at 38400 baud the
    // request (3 bytes) and reply (6) take 3 ms, the FTDI chip's latency
    // timer 16 ms; one that stops short or never comes is given up after
    // that and the machine's latency, and the same channel asked again.
    TReplyWait ReplyWait = TReplyWait::Answering(20);

    TIOPort& Port() const { return *Ports[0]; }
    void SimStart() override;
    // Warns again without the layer, as the start does.
    void SimStop() override;
    // The request of the channel, or what came of its reply.
    void MachEsJetzt() override;
    std::optional<TRefusedReport> RefusedReport() override;

private:
    Integer malformed_ = 0;   // frames of the channel's askings without a reply's shape
    void RequestChannel();
    void ReceiveReply();
};

std::vector<const TDeviceRow*> UAD8Rows();
