// The meter formats that reach the computer both on a COM port and through a
// USB adapter cable. One decode of the frame serves both: the serial decoder
// feeds it the frame of its 200 ms window, the USB twin the line its cable's
// report framing cut out. A format is a row: the serial line, the cable, the
// channels, the frame lengths each side accepts and the decode itself.
#pragma once

#include "drivers/instruments/MM_HIDMultimeter.h"
#include "drivers/instruments/MM_Multimeter.h"

// What a format keeps from one frame to the next: a meter that is switching
// function or range sends frames it must not be read from.
struct TFormatMemory {
    Byte Function = 0;
    Byte Range = 0;
    Byte Second = 0;
};

struct TMeterFormat {
    // The serial line.
    Cardinal Baud = 2400;
    TDataBits DataBits = TDataBits::_8;
    TParity Parity = TParity::None;
    TStopBits StopBits = TStopBits::_1;
    // The USB twin's cable.
    TCable Cable = TCable::VC9x0;
    Integer Channels = 1;
    // The last channel is "Overrange"/"OL".
    bool Overrange = false;
    // Frames longer than this are decoded; shorter ones change nothing.
    std::size_t SerialMoreThan = 0;
    std::size_t UsbMoreThan = 0;
    // A stream of fixed blocks: the serial receive event appends to what the
    // last decode left.
    bool KeepFrameText = false;
    // The meter's optical link draws its power from DTR on and RTS off,
    // which every serial request holds while the port is open.
    bool LinePower = false;
    // The frame into the meter's values and display text. It reads no byte
    // past the frame's end and may consume what it has read (a stream of
    // fixed blocks keeps its unfinished block).
    void (*Decode)(AnsiString& frame, TMultimeter& meter, TFormatMemory& memory) = nullptr;
};

// The serial decoder of a format: its line, channels and decode; the meter
// sends without being asked.
class TTwinSerialMeter : public TSerialMultimeter {
public:
    explicit TTwinSerialMeter(const TMeterFormat& format);
    void Decode() override;
    void Request() override;
    const TMeterFormat& Format() const { return format_; }

private:
    const TMeterFormat& format_;
    TFormatMemory memory_;
};

// The USB twin: the cable of the format, the same decode on its lines.
class TTwinUsbMeter : public THIDCableMultimeter {
public:
    explicit TTwinUsbMeter(const TMeterFormat& format);
    void Decode() override;
    const TMeterFormat& Format() const { return format_; }

private:
    const TMeterFormat& format_;
    TFormatMemory memory_;
};

// The channels of a format: the defaults, the last one "Overrange"/"OL"
// where the format has it.
void SetFormatChannels(TMultimeter& meter, const TMeterFormat& format);
