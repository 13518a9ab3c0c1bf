// The ELV CSI 8 module: eight outputs and eight inputs behind an FTDI chip,
// in framed bytes at 38400 baud. An output cycle (a frame only when the
// outputs changed, then its acknowledgement) and an input cycle (a request,
// then the reply) take turns; a reply is read one byte per turn of at least
// 10 ms, so the step never waits for the module, and one that stays
// incomplete for the reply wait is asked again.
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
    TCsi8Receiver RxBuffer;
    // What waits dropped before a frame; the module sets no time-out, so a
    // slow reply is read as its frame's, and one whose 04h stays away is
    // refused after the patient wait and its frame sent again.
    TReplyWait ReplyWait = TReplyWait::Patient();

    TELV_CSI8_DOUT_Port& Outputs() const { return static_cast<TELV_CSI8_DOUT_Port&>(*Ports[0]); }
    TELV_CSI8_DIN_Port& Inputs() const { return static_cast<TELV_CSI8_DIN_Port&>(*Ports[1]); }
    // A frame, each byte in a write of its own; nothing while the module is not open.
    void SendFrame(const std::string& frame);
    void RequestInputs();
    // One byte of the module's answer, when one came.
    void ReadReplyByte();

    void MachEsJetzt() override;
    std::optional<TRefusedReport> RefusedReport() override;
    void SimStart() override;
};

std::vector<const TDeviceRow*> ElvCsi8Rows();
