// The ELV CSI 8 module: eight outputs and eight inputs behind an FTDI chip,
// in framed bytes at 38400 baud. An output cycle (a frame only when the
// outputs changed, then its acknowledgement) and an input cycle (a request,
// then the reply) take turns of at least 10 ms; a turn reads what came of
// the reply, so the step never waits for the module, and one that stays
// incomplete for the reply wait is asked again in its own cycle.
#pragma once

#include "drivers/vendors/elv/ELV_CSI8Frame.h"
#include "drivers/vendors/ftdi/IO_FTDI.h"

class TELV_CSI8_DOUT_Port : public TFTDIPort {
    ZK_CLASS(TELV_CSI8_DOUT_Port, TFTDIPort)

public:
    TELV_CSI8_DOUT_Port();

    Byte LastByte = 0;   // the outputs last sent
};

class TELV_CSI8_DIN_Port : public TFTDIPort {
    ZK_CLASS(TELV_CSI8_DIN_Port, TFTDIPort)

public:
    TELV_CSI8_DIN_Port();
};

class TELV_CSI8 : public TFTDIDevice {
    ZK_ROW_BASE_CLASS(TELV_CSI8, TFTDIDevice, Row() ? &Row()->Class : nullptr)

public:
    TELV_CSI8();
    explicit TELV_CSI8(const TDeviceRow& row);

    Byte Phase = 0;   // 0 outputs, 1 inputs: whose answer the wait awaits
    TDeviceBytes RxBuffer;   // what came of the awaited reply
    // What waits dropped before a frame. The module sets no time-out and
    // answers at once: at 38400 baud with odd parity and 2 stop bits the
    // longest frame out (6 bytes) and reply (4) take 3 ms, the FTDI chip's
    // latency timer 16 ms; a reply whose 04h stays away is given up after
    // that and the machine's latency, and its frame sent again.
    TReplyWait ReplyWait = TReplyWait::Answering(20);

    TELV_CSI8_DOUT_Port& Outputs() const { return static_cast<TELV_CSI8_DOUT_Port&>(*Ports[0]); }
    TELV_CSI8_DIN_Port& Inputs() const { return static_cast<TELV_CSI8_DIN_Port&>(*Ports[1]); }
    // A frame, each byte in a write of its own, its answer awaited; false
    // when it did not go out whole (nothing while the module is not open).
    bool SendFrame(const TDeviceBytes& frame);
    void RequestInputs();
    // The newest whole answer that came, when it is the awaited one's.
    void ReadReply();

    void MachEsJetzt() override;
    std::optional<TRefusedReport> RefusedReport() override;
    void SimStart() override;
};

std::vector<const TDeviceRow*> ElvCsi8Rows();
