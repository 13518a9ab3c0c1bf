// Decoders of meters that send the segments of their liquid-crystal display
// instead of a number: the digits are rebuilt from segment bits, prefix and
// unit from the annunciator bits. The VC 608 sends a bracketed text of
// character pairs; the DT 4000 ZC and the VA18B send frames in which every
// byte carries its position in the high nibble and four segment bits in the
// low one. Where the segments sit is data: the digit patterns, the number's
// layout and the annunciators of each frame layout are tables.
#pragma once

#include "drivers/instruments/MM_MeterText.h"

#include <array>
#include <cstdint>

// The lines of the three meters: the VC 608 and the DT 4000 ZC are read at
// their receive events, the VA18B is polled.
extern const TMeterLineRow HC608Line;
extern const TMeterLineRow DT4000ZCLine;
extern const TMeterLineRow VA18BLine;

// Off the shared framer: its frame is the text up to "]" of one receive event, decoded whole or not at all.
// The VC 608: texts up to "]" of character pairs, each pair a byte of the
// display bits.
class THC608 : public TMeterDecoder {
public:
    // Every receive event is taken for data; the first text up to "]" of
    // what came becomes a frame of bytes, decoded when it holds the 30
    // characters of the display bits.
    void Decode(TDeviceBytes& frame, TMultimeter& meter) override;
    // A new line starts without the text half read and the range before it.
    void Reset() override;
    TDeviceBytes SegmentBuffer;   // received bytes not yet consumed
    Integer LastRange = 0;      // the decimal-point position code of the previous frame

private:
    // The text before the buffer's "]" at end, and the character after it.
    void DecodeText(std::size_t end, TMultimeter& meter);
    // Display bits 1..120: five digits, point, sign, prefix and unit; the
    // first frame after the point moved is only remembered.
    void DecodeBits(std::string_view bits, TMultimeter& meter);
};

// The frame layouts of the position-tagged meters.
enum class TTaggedLayout : Byte { DT4000ZC, VA18B, VA18B15 };

// The reading of a position-tagged frame of at least 14 bytes: four digits,
// the point and the sign by the layout's code table, times the prefix's
// factor; the display text "1.234 mV". Nothing for a shorter frame.
struct TTaggedReading {
    Extended Value;
    AnsiString Text;
};
std::optional<TTaggedReading> DecodeTagged(std::string_view frame, TTaggedLayout layout);

// The DT 4000 ZC: syncs on the byte tagged 1.
class TDT_4000ZC : public TMeterDecoder {
public:
    // The 14 bytes from one tagged 1 are read when they are tagged 1..14 in
    // order; the rest of the reads that brought them goes. An unfinished
    // frame waits for its rest.
    void Decode(TDeviceBytes& frame, TMultimeter& meter) override;
};

// The VA18B: it learns the frame length from the positions.
// Off the shared framer: its frames have no length of their own (14 or 15 bytes by the meter).
class TVA18B : public TMeterDecoder {
public:
    // A position lower than the previous one ends a frame: its length
    // chooses the variant and the meter's poll period, and it is decoded
    // when every position of it came since the last frame. Every byte is
    // consumed.
    void Decode(TDeviceBytes& frame, TMultimeter& meter) override;
    // A new line starts without the positions of a frame half read; the
    // length and variant learnt stay until the next frame shows them.
    void Reset() override;
    Integer FrameLength = 0;   // bytes in the last complete frame
    Integer LastPosition = 0;  // position of the previous byte
    Integer Variant = 1;       // 1: frames up to 14 bytes, 2: 15-byte frames
    std::array<Byte, 16> PositionBuffer = {};   // the byte of position p at index p
    std::uint16_t Arrived = 0;                  // bit p: position p came since the last frame
};
