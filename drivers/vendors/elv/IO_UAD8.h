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

    AnsiString ReplyText;
    // The reply paired with its channel's request: collected while its bytes
    // keep coming (never asked again meanwhile, so no answer comes twice);
    // the converter sets no time-out, so a slow reply is read as its
    // channel's, and one that stops short or never comes is given up, its
    // channel asked again once the line stayed as long quiet.
    TReplyWait ReplyWait = TReplyWait::Patient();

    TIOPort& Port() const { return *Ports[0]; }
    void SimStart() override;
    // Warns again without the layer, as the start does.
    void SimStop() override;
    // The request of the channel, or what came of its reply.
    void MachEsJetzt() override;
    std::optional<TRefusedReport> RefusedReport() override;

private:
    void RequestChannel();
    void ReceiveReply();
};

std::vector<const TDeviceRow*> UAD8Rows();
