// The ELV SLA1 input module: value messages in STX .. ETX frames (a DLE
// before a 03h or 10h inside the frame), each setting one of four inputs to
// a signed 32-bit value / 100.
#pragma once

#include "drivers/vendors/SerialModule.h"

#include <optional>
#include <string>
#include <string_view>

struct TSLA1Value {
    Integer Channel = 0;
    Extended Value = 0;
};

// The value of a frame as received (DLEs taken out, STX .. ETX); none for a
// frame without STX, shorter than nine bytes or for a channel above 3.
std::optional<TSLA1Value> DecodeSLA1Frame(const TDeviceBytes& frame);

// Off the shared framer: its frames are byte-stuffed (a DLE escapes an end byte) and an STX is a value byte too, so they are found byte by byte.
class TELV_SLA1DInPort : public TSerialDInPort {
    ZK_CLASS(TELV_SLA1DInPort, TSerialDInPort)

public:
    // A stream without ETX keeps its first bytes, not all of them.
    static constexpr std::size_t FrameLimit = 65536;

    TELV_SLA1DInPort();

    TDeviceBytes FrameText;
    Byte Previous = 0;
    TRefusedBytes Refused;   // frames that read as no value, bytes past the limit

    void TakeByte(Byte value);
    void SimStart() override;
    void MachEsJetzt() override;
    std::optional<TRefusedReport> RefusedReport() override;
};

class TELV_SLA1 : public TSerialModule {
    ZK_ROW_BASE_CLASS(TELV_SLA1, TSerialModule, Row() ? &Row()->Class : nullptr)

public:
    TELV_SLA1();
    explicit TELV_SLA1(const TDeviceRow& row);

    TELV_SLA1DInPort& In() const { return static_cast<TELV_SLA1DInPort&>(*Ports[0]); }

    // The fixed baud rate's heading first, then the serial rows.
    std::span<const TDeviceField> Fields() const override;
};

std::vector<const TDeviceRow*> ElvSla1Rows();
