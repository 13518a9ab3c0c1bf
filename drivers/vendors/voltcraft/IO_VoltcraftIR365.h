// The IR-365 RF thermometer's receiver: a stream of bytes that each carry
// one nibble; a byte with its top three bits set ends a frame of exactly
// fourteen nibbles, which gives mode, temperature and its unit.
#pragma once

#include "drivers/vendors/SerialModule.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct TIR365Reading {
    Integer Mode = 0;
    Extended Temperature = 0;
    bool Fahrenheit = false;
};

// The reading of a frame of exactly fourteen nibbles (one character each).
std::optional<TIR365Reading> DecodeIR365Frame(const TDeviceBytes& nibbles);

// Off the shared framer: an end byte is told by its top bits, not by a value, and one before fourteen nibbles is a nibble.
// A frame is the fourteen nibbles before an end byte when they follow the
// frame before it: the text held since then, or the text's last fourteen
// when an end byte came just before them (a reception that began inside a
// frame, a frame that lost a byte) or the text holds two frames (the frame
// before lost or garbled its end byte). A frame of any other length after a
// whole one is refused: a byte added gives no shifted reading.
class TIR365RFPort : public TSerialPort {
    ZK_CLASS(TIR365RFPort, TSerialPort)

public:
    // A stream without end bytes keeps its last two frames' nibbles.
    static constexpr std::size_t FrameLimit = 28;

    TIR365RFPort();

    TDeviceBytes FrameText;   // one byte per nibble received
    std::uint32_t EndBytes = 0;   // bit i: nibble i of the text came in an end byte
    // The nibbles of frames that were not fourteen long at their end byte
    // (a reception that started inside one, a byte lost or added).
    TRefusedBytes Refused;

    // One received byte: its nibble appended, an end byte decoding the frame.
    void TakeByte(Byte value);
    void MachEsJetzt() override;
    std::optional<TRefusedReport> RefusedReport() override;
    void SimStart() override;
};

class TIR365RF : public TSerialModule {
    ZK_ROW_BASE_CLASS(TIR365RF, TSerialModule, Row() ? &Row()->Class : nullptr)

public:
    TIR365RF();
    explicit TIR365RF(const TDeviceRow& row);

    TIR365RFPort& Data() const { return static_cast<TIR365RFPort&>(*Ports[0]); }
};

std::vector<const TDeviceRow*> IR365Rows();
