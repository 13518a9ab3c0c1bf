// The meter formats that reach the computer both on a COM port and through a
// USB adapter cable. One decoder of the frame serves both: the serial meter
// feeds it each frame its line row cuts (a frame window's burst, or what the
// decode cuts itself from the stream), the HID meter the line its cable's report framing cut out. A format is a row: the serial meter's
// line row, the channels, the frame lengths each side accepts and the
// decode itself.
#pragma once

#include "drivers/instruments/MM_Multimeter.h"

// What a format keeps from one frame to the next: a meter that is switching
// function or range sends frames it must not be read from.
struct TFormatMemory {
    Byte Function = 0;
    Byte Range = 0;
    Byte Second = 0;
};

struct TMeterFormat {
    // The line of the format's serial meter, which sends without being
    // asked, and its framer; a meter whose optical link draws its power from
    // the modem lines has LinePower.
    TMeterLineRow Serial = {};
    Integer Channels = 1;
    // The last channel is "Overrange"/"OL".
    bool Overrange = false;
    // Frames longer than this are decoded; shorter ones change nothing.
    std::size_t SerialMoreThan = 0;
    std::size_t UsbMoreThan = 0;
    // The frame into the meter's values and display text. It reads no byte
    // past the frame's end and may consume what it has read (a stream of
    // fixed blocks keeps its unfinished block).
    void (*Decode)(TDeviceBytes& frame, TMultimeter& meter, TFormatMemory& memory) = nullptr;
};

// The decoder of a format on either transport: frames longer than the
// transport's length (SerialMoreThan or UsbMoreThan) decode.
class TFormatDecoder : public TMeterDecoder {
public:
    TFormatDecoder(const TMeterFormat& format, std::size_t moreThan);
    // The format's channels, the last one "Overrange"/"OL" where it has it.
    void SetChannels(TMultimeter& meter) const override;
    void Decode(TDeviceBytes& frame, TMultimeter& meter) override;
    const TMeterFormat& Format() const { return format_; }

private:
    const TMeterFormat& format_;
    const std::size_t moreThan_;
    TFormatMemory memory_;
};
