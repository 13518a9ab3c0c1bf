#include "drivers/instruments/MM_SegmentMeters.h"

#include "drivers/instruments/MM_MeterText.h"

#include <algorithm>
#include <span>

namespace {

// ---- VC 608

constexpr std::size_t HC608Bytes = 15;           // display bits 1..120
constexpr std::size_t HC608BufferLimit = 1000;   // characters kept while no "]" comes

// The weight of each of a digit's seven bits, from its first bit on.
constexpr Byte SegmentWeights[7] = {1, 32, 16, 8, 2, 64, 4};

struct TSegmentDigit {
    Byte Pattern;
    char Digit;
};
constexpr TSegmentDigit SegmentDigits[] = {
    {0x3F, '0'}, {0x00, '0'}, {0x06, '1'}, {0x5B, '2'}, {0x4F, '3'}, {0x66, '4'},
    {0x6D, '5'}, {0x7D, '6'}, {0x27, '7'}, {0x7F, '8'}, {0x6F, '9'},
};

// The number as the display lays it out, left to right: the character of a
// mark bit, or the digit whose segments start at the bit.
struct TNumberPart {
    Integer Bit;
    char Mark;   // 0: a digit
};
constexpr TNumberPart NumberLayout[] = {
    {43, '-'}, {45, 0}, {52, '.'}, {53, 0}, {60, '.'}, {61, 0}, {68, '.'}, {89, 0}, {96, '.'}, {97, 0},
};

// The point's bit gives the range code; the last one set wins.
constexpr std::pair<Integer, Integer> RangeBits[] = {{52, 1}, {60, 2}, {68, 3}, {96, 4}};

struct TBitText {
    Integer Bit;
    const char* Text;
};
// The prefix: each set bit replaces it, in this order.
constexpr TBitText PrefixBits[] = {{118, "u"}, {119, "m"}, {113, "K"}, {117, "M"}, {120, "n"}};
// The unit: each set bit appends, in this order.
constexpr TBitText UnitBits[] = {{111, "A"},   {114, "V"}, {106, "Hz"},          {110, "Ohm"},
                                 {112, "F"},   {115, "S"}, {116, "\xB0" "C"}, {107, "\xB0" "F"}};

// Display bit n (from 1): bit (n - 1) mod 8 of byte (n - 1) div 8.
bool DisplayBit(std::string_view frame, Integer n)
{
    const auto index = static_cast<std::size_t>((n - 1) / 8);
    return index < frame.size() && (static_cast<Byte>(frame[index]) >> ((n - 1) % 8) & 1);
}

char SegmentDigit(std::string_view frame, Integer first)
{
    Byte pattern = 0;
    for (Integer k = 0; k < 7; ++k)
        if (DisplayBit(frame, first + k))
            pattern |= SegmentWeights[k];
    const auto* digit = std::find_if(std::begin(SegmentDigits), std::end(SegmentDigits),
                                     [&](const TSegmentDigit& d) { return d.Pattern == pattern; });
    return digit != std::end(SegmentDigits) ? digit->Digit : '/';
}

// ---- Position-tagged frames

// A bit of a byte (by its position in the frame, from 1) and what it means.
struct TAnnunciator {
    std::size_t Position;
    Byte Mask;
    double Factor;
    const char* Text;
};

struct TTaggedRow {
    Integer CodeTable;   // 1 or 2
    std::span<const TAnnunciator> Prefixes;   // each set one replaces factor and prefix
    std::span<const TAnnunciator> Units;      // each set one appends
};

// Variant 1 of the annunciator masks (a 02h, b 08h, c 04h), which the DT 4000 ZC shares.
constexpr TAnnunciator Prefixes1[] = {
    {11, 0x02, 1E6, "M"}, {10, 0x02, 1E3, "K"}, {11, 0x08, 1E-3, "m"}, {10, 0x08, 1E-6, "u"}, {10, 0x04, 1E-9, "n"},
};
// Variant 2: a 04h, b 01h, c 02h.
constexpr TAnnunciator Prefixes2[] = {
    {11, 0x04, 1E6, "M"}, {10, 0x04, 1E3, "K"}, {11, 0x01, 1E-3, "m"}, {10, 0x01, 1E-6, "u"}, {10, 0x02, 1E-9, "n"},
};
constexpr TAnnunciator UnitsDT[] = {
    {12, 0x04, 1, "Ohm"}, {12, 0x08, 1, "F"},   {13, 0x02, 1, "Hz"},         {13, 0x04, 1, "V"},
    {13, 0x08, 1, "A"},   {14, 0x02, 1, "hFE"}, {14, 0x04, 1, "\xB0" "C"},
};
constexpr TAnnunciator UnitsVA1[] = {
    {12, 0x04, 1, "Ohm"}, {12, 0x08, 1, "F"}, {13, 0x02, 1, "Hz"}, {13, 0x04, 1, "V"},
    {13, 0x08, 1, "A"},   {14, 0x02, 1, "\xB0" "C"},
};
constexpr TAnnunciator UnitsVA2[] = {
    {12, 0x02, 1, "Ohm"}, {12, 0x01, 1, "F"},         {13, 0x04, 1, "Hz"},         {13, 0x02, 1, "V"},
    {13, 0x01, 1, "A"},   {14, 0x02, 1, "\xB0" "C"}, {14, 0x01, 1, "\xB0" "F"},
};

constexpr TTaggedRow TaggedRows[] = {
    {1, Prefixes1, UnitsDT},    // DT4000ZC
    {1, Prefixes1, UnitsVA1},   // VA18B
    {2, Prefixes2, UnitsVA2},   // VA18B15
};

struct TDigitCode {
    Byte Code;
    Integer Digit;
};
// The code of a digit's byte pair and its digit; any other code reads 0.
constexpr TDigitCode DigitCodes1[] = {
    {0x28, 1}, {0x29, 7}, {0x3A, 4}, {0x5D, 2}, {0x73, 5}, {0x77, 6}, {0x79, 3}, {0x7B, 9}, {0x7F, 8},
};
constexpr TDigitCode DigitCodes2[] = {
    {0x0A, 1}, {0x4E, 4}, {0x8A, 7}, {0x8F, 3}, {0xAD, 2}, {0xC7, 5}, {0xCF, 9}, {0xE7, 6}, {0xEF, 8},
};

constexpr std::size_t TaggedFrameBytes = 14;

} // namespace

std::optional<TTaggedReading> DecodeTagged(std::string_view frame, TTaggedLayout layout)
{
    // A shorter frame lacks bytes of the digits or the unit: read, they would
    // show as blank segments.
    if (frame.size() < TaggedFrameBytes)
        return std::nullopt;
    const TTaggedRow& row = TaggedRows[static_cast<std::size_t>(layout)];
    const auto at = [&](std::size_t position) { return static_cast<Byte>(frame[position - 1]); };
    const bool table1 = row.CodeTable == 1;
    const Byte mark = table1 ? 0x08 : 0x01;   // point and sign
    Integer count = 0;
    for (std::size_t j = 1; j <= 4; ++j) {
        const Byte a = at(2 * j);
        const Byte b = at(2 * j + 1);
        const Byte code = table1 ? static_cast<Byte>(((b * 8) & 0x7F) | (a & 0x07))
                                 : static_cast<Byte>(((a * 16) & 0xE0) | (b & 0x0F));
        const std::span<const TDigitCode> codes = table1 ? std::span<const TDigitCode>(DigitCodes1)
                                                         : std::span<const TDigitCode>(DigitCodes2);
        const auto digit = std::find_if(codes.begin(), codes.end(), [&](const TDigitCode& d) { return d.Code == code; });
        count = count * 10 + (digit != codes.end() ? digit->Digit : 0);
    }
    const double divisor = at(4) & mark ? 1000 : at(6) & mark ? 100 : at(8) & mark ? 10 : 1;
    double reading = count / divisor;
    if (at(2) & mark)
        reading = -reading;
    double factor = 1;
    AnsiString prefix;
    for (const TAnnunciator& a : row.Prefixes)
        if (at(a.Position) & a.Mask) {
            factor = a.Factor;
            prefix = a.Text;
        }
    AnsiString unit;
    for (const TAnnunciator& a : row.Units)
        if (at(a.Position) & a.Mask)
            unit += a.Text;
    return TTaggedReading{reading * factor, MeterFixedText(reading, 3, true) + " " + prefix + unit};
}

namespace {

// A tagged frame's reading on channel 1 and the display; nothing for a short frame.
void ShowTagged(std::string_view frame, TTaggedLayout layout, TMultimeter& meter)
{
    if (const auto reading = DecodeTagged(frame, layout)) {
        meter.SetValue(1, reading->Value);
        meter.SetDisplayText(TDeviceBytes::FromText(reading->Text));
    }
}

} // namespace

// ---- THC608

constexpr TMeterLineRow HC608Line = {.Line = {.Baud = 9600, .DataBits = 7},
                                       .Framing = TSerialFraming::Receive,
                                       .WatchdogMs = 0,
                                       .ReadLimit = 1000};

void THC608::Decode(TDeviceBytes& frame, TMultimeter& meter)
{
    SegmentBuffer += frame;
    frame.Clear();
    // Every text that is whole: one a receive event would leave the display
    // a text behind for the rest of the run once two came in one read.
    for (auto end = SegmentBuffer.View().find(']'); end != std::string_view::npos; end = SegmentBuffer.View().find(']'))
        DecodeText(end, meter);
    // Without its "]" a text is no frame: what piles up is noise, which
    // must not keep the last reading alive.
    if (SegmentBuffer.Size() > HC608BufferLimit) {
        SegmentBuffer.Clear();
        meter.FramesRead(false, true);
    }
}

void THC608::Reset()
{
    SegmentBuffer.Clear();
    LastRange = 0;
}

void THC608::DecodeText(std::size_t end, TMultimeter& meter)
{
    // From after the last "[" before it (the whole text after one cut short
    // or without its "]"), or the first character, up to "]" and the
    // character after it; no character pair holds a "[".
    const std::size_t open = SegmentBuffer.View().rfind('[', end);
    const std::size_t start = open == std::string_view::npos ? 0 : open;
    const TDeviceBytes text = SegmentBuffer.Part(start + 1, end - start + 1);
    SegmentBuffer.DropFront(end + 1);
    // A text of other than the display's 30 characters (the rest of one a
    // reception started inside, a character lost or added) would show bits
    // of other places.
    const bool whole = end - start == 1 + 2 * HC608Bytes;
    meter.FramesRead(whole, !whole);
    if (!whole)
        return;
    // Only a whole text tells that the meter is there: noise and damaged
    // texts let the watchdog find it silent and clear the old reading.
    meter.SetHasData(true);
    meter.FrameDecoded();
    std::string bits;
    for (std::size_t i = 0; i + 1 < text.Size(); i += 2)
        bits += static_cast<char>(text[i + 1] * 16 + text[i]);
    DecodeBits(bits, meter);
}

void THC608::DecodeBits(std::string_view bits, TMultimeter& meter)
{
    std::string number;
    for (const TNumberPart& part : NumberLayout) {
        if (!part.Mark)
            number += SegmentDigit(bits, part.Bit);
        else if (DisplayBit(bits, part.Bit))
            number += part.Mark;
    }
    if (number.find('/') != std::string::npos)
        number = " O.L";
    Integer range = 0;
    for (const auto& [bit, code] : RangeBits)
        if (DisplayBit(bits, bit))
            range = code;
    // The first frame after the point moved may still show the old digits.
    if (range != LastRange) {
        LastRange = range;
        return;
    }
    std::string unit;
    for (const TBitText& prefix : PrefixBits)
        if (DisplayBit(bits, prefix.Bit))
            unit = prefix.Text;
    for (const TBitText& part : UnitBits)
        if (DisplayBit(bits, part.Bit))
            unit += part.Text;
    meter.SetValue(1, TMultimeter::UnitFactor(unit) * TMultimeter::NumberValue(number));
    meter.SetDisplayText(TDeviceBytes(number + " " + unit));
}

// ---- TDT_4000ZC

constexpr TMeterLineRow DT4000ZCLine = {.Line = {.Baud = 2400},
                                          .Framing = TSerialFraming::Receive,
                                          .WatchdogMs = 3000};

namespace {

bool LeadsFrame(Byte b)
{
    return (b >> 4) == 1;
}

// Every byte carries its position: a frame is the bytes tagged 1..14 in order.
bool TaggedInOrder(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (std::size_t(static_cast<Byte>(bytes[i]) >> 4) != i + 1)
            return false;
    return true;
}

} // namespace

// Bytes before one tagged 1 are dropped (the last one waits); 14 bytes from
// it are a frame, and whatever came after them in the same reads goes.
void TDT_4000ZC::Decode(TDeviceBytes& frame, TMultimeter& meter)
{
    std::size_t lead = 0;
    while (frame.Size() - lead >= 2 && !LeadsFrame(frame[lead]))
        ++lead;
    frame.DropFront(lead);
    if (frame.Size() < TaggedFrameBytes) {
        meter.FramesRead(false, lead > 0);
        return;
    }
    // A byte lost, added or cut off before the 14th puts bytes of other
    // places (or of the next frame) into the digits: such 14 bytes are no frame.
    const TDeviceBytes tagged = frame.Part(0, TaggedFrameBytes);
    const bool whole = TaggedInOrder(tagged.View());
    frame.Clear();
    meter.FramesRead(whole, true);
    if (!whole)
        return;
    meter.SetHasData(true);
    meter.FrameDecoded();
    ShowTagged(tagged.View(), TTaggedLayout::DT4000ZC, meter);
}

// ---- TVA18B

constexpr TMeterLineRow VA18BLine = {.Line = {.Baud = 2400},
                                       .Framing = TSerialFraming::Polled,
                                       .WatchdogMs = 300,
                                       .SilentLimit = 10};

void TVA18B::Decode(TDeviceBytes& frame, TMultimeter& meter)
{
    for (const Byte v : frame) {
        const Integer p = v >> 4;
        if (p < LastPosition) {
            FrameLength = LastPosition;
            Variant = FrameLength == 15 ? 2 : 1;
            meter.SetWatchdogInterval(Variant == 2 ? 100 : 300);
            // A position that did not come since the last frame holds a byte
            // of an older one (a reception that began inside the frame, a
            // byte lost or cut off): mixed with this one's, it is no reading,
            // and only damaged frames are a silent meter with its error told.
            const auto positions = static_cast<std::uint16_t>(((1u << (FrameLength + 1)) - 1) & ~1u);
            const bool whole = (Arrived & positions) == positions && FrameLength >= Integer(TaggedFrameBytes);
            meter.FramesRead(whole, !whole);
            if (whole) {
                meter.SetHasData(true);
                meter.FrameDecoded();
                const std::string_view tagged(reinterpret_cast<const char*>(PositionBuffer.data()) + 1,
                                              static_cast<std::size_t>(FrameLength));
                ShowTagged(tagged, Variant == 2 ? TTaggedLayout::VA18B15 : TTaggedLayout::VA18B, meter);
            }
            Arrived = 0;
        }
        if (p >= 1) {
            PositionBuffer[static_cast<std::size_t>(p)] = v;
            Arrived = static_cast<std::uint16_t>(Arrived | 1u << p);
        }
        LastPosition = p;
    }
    frame.Clear();
}

void TVA18B::Reset()
{
    PositionBuffer = {};
    Arrived = 0;
    LastPosition = 0;
}
