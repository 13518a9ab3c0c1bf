// Decoders of meters that send the segments of their liquid-crystal display
// instead of a number: the digits are rebuilt from segment bits, prefix and
// unit from the annunciator bits. The VC 608 sends a bracketed text of
// character pairs; the DT 4000 ZC and the VA18B send frames in which every
// byte carries its position in the high nibble and four segment bits in the
// low one. Where the segments sit is data: the digit patterns, the number's
// layout and the annunciators of each frame layout are tables.
#pragma once

#include "drivers/instruments/MM_StreamMultimeter.h"

#include <array>

// The VC 608: its own receive event collects the text up to "]".
class THC608 : public TStreamMultimeter {
public:
    THC608();
    AnsiString SegmentBuffer;   // received characters not yet consumed
    Integer LastRange = 0;      // the decimal-point position code of the previous frame

    // Main thread: every waiting byte (1000 at most) to TakeBytes.
    void RxChar(Integer count) override;
    // Each text up to "]" becomes a frame of bytes, decoded.
    void TakeBytes(const AnsiString& bytes) override;
    // Display bits 1..120: five digits, point, sign, prefix and unit; the
    // first frame after the point moved is only remembered.
    void Decode() override;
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
std::optional<TTaggedReading> DecodeTagged(const AnsiString& frame, TTaggedLayout layout);

// The DT 4000 ZC: its own receive event syncs on the byte tagged 1.
class TDT_4000ZC : public TStreamMultimeter {
public:
    explicit TDT_4000ZC(Byte typeCode);
    // Main thread: every waiting byte to TakeBytes.
    void RxChar(Integer count) override;
    // Bytes before one tagged 1 are dropped; 14 bytes make a frame.
    void TakeBytes(const AnsiString& bytes) override;
    void Decode() override;
};

// The VA18B: polled; it learns the frame length from the positions.
class TVA18B : public TPolledMultimeter {
public:
    explicit TVA18B(Byte typeCode);
    Integer FrameLength = 0;   // bytes in the last complete frame
    Integer LastPosition = 0;  // position of the previous byte
    Integer Variant = 1;       // 1: frames up to 14 bytes, 2: 15-byte frames
    std::array<Byte, 16> PositionBuffer = {};   // the byte of position p at index p

    // A position lower than the previous one ends a frame: decoded, and its
    // length chooses the variant and the poll period.
    void TakeBytes(const AnsiString& bytes) override;
    void Decode() override;
};
