#include "drivers/instruments/MM_SegmentStatus.h"

#include "drivers/instruments/MM_MeterText.h"

#include <algorithm>
#include <iterator>

namespace {

Byte At(std::string_view frame, std::size_t i)
{
    return i < frame.size() ? static_cast<Byte>(frame[i]) : 0;
}

bool Bit(std::string_view frame, std::size_t i, unsigned bit)
{
    return (At(frame, i) >> bit & 1) != 0;
}

// ---- VC 820/840

constexpr Byte CelsiusEnd = 0xE1;
constexpr Byte PlainEnd = 0xE8;
constexpr std::size_t EndByte = 13;

// Segment patterns (a = 1, b = 2, c = 4, d = 8, e = 16, f = 32, g = 64) of
// the digits; any other pattern, a blank digit included, reads "/".
constexpr Byte DigitPatterns[] = {63, 6, 91, 79, 102, 109, 125, 7, 127, 111};

// A symbol of the display: its byte and bit.
struct TSymbol {
    std::size_t Byte;
    unsigned Bit;
    const char* Text;
};
// Tested in this order, the last one set wins.
constexpr TSymbol Prefixes[] = {{9, 3, "u"}, {10, 3, "m"}, {9, 1, "K"}, {10, 1, "M"}, {9, 2, "n"}};
// Appended in this order, each one set.
constexpr TSymbol Units[] = {{12, 3, "A"}, {12, 2, "V"}, {12, 1, "Hz"}, {11, 2, "Ohm"}, {11, 3, "F"}};

// Digit k (1..4): its bits in bytes 2k - 1 (a, f, e) and 2k (b, g, c, d).
char SegmentDigit(std::string_view frame, std::size_t k)
{
    const Byte left = At(frame, 2 * k - 1);
    const Byte right = At(frame, 2 * k);
    const int pattern = (left & 1) | (right & 1) << 1 | (right >> 2 & 1) << 2 | (right >> 3 & 1) << 3 |
                        (left >> 2 & 1) << 4 | (left >> 1 & 1) << 5 | (right >> 1 & 1) << 6;
    for (std::size_t d = 0; d < std::size(DigitPatterns); ++d)
        if (DigitPatterns[d] == pattern)
            return static_cast<char>('0' + d);
    return '/';
}

void DecodeVC8x0(TDeviceBytes& bytes, TMultimeter& meter, TFormatMemory&)
{
    const std::string_view frame = bytes.View();
    const Byte end = At(frame, EndByte);
    if (end != CelsiusEnd && end != PlainEnd)
        return;
    std::string number(1, SegmentDigit(frame, 1));
    if (Bit(frame, 1, 3))
        number.insert(0, 1, '-');
    for (std::size_t k = 2; k <= 4; ++k) {
        // The point bit before digit k sits in the byte of digit k's a, f, e.
        if (Bit(frame, 2 * k - 1, 3))
            number += '.';
        number += SegmentDigit(frame, k);
    }
    if (number.find('/') != std::string::npos)
        number = " O.L";
    if (number[0] != '-')
        number.insert(0, 1, ' ');
    std::string unit;
    for (const TSymbol& prefix : Prefixes)
        if (Bit(frame, prefix.Byte, prefix.Bit))
            unit = prefix.Text;
    for (const TSymbol& symbol : Units)
        if (Bit(frame, symbol.Byte, symbol.Bit))
            unit += symbol.Text;
    if (Bit(frame, 10, 2))
        unit = "%";
    if (end == CelsiusEnd)
        unit = "\xB0" "C";
    meter.SetValue(1, TMultimeter::NumberValue(number) * TMultimeter::UnitFactor(unit));
    std::string display = number + " " + unit;
    if (end != CelsiusEnd) {
        if (Bit(frame, 0, 3))
            display.insert(0, "AC ");
        if (Bit(frame, 0, 2))
            display.insert(0, "DC ");
    }
    meter.SetDisplayText(TDeviceBytes(display));
}

// ---- VC 830/850

// The unit symbols, each replacing the one before.
constexpr TSymbol StatusUnits[] = {{8, 1, "%"},   {7, 0, "V"},  {10, 6, "A"},          {10, 5, "Ohm"},
                                   {10, 3, "Hz"}, {10, 2, "F"}, {9, 1, "\xB0" "C"}, {9, 0, "\xB0" "F"}};

std::string StatusPrefix(std::string_view frame)
{
    if (Bit(frame, 10, 2) && Bit(frame, 8, 1))
        return "n";
    switch (At(frame, 9) >> 4) {
    case 0x1: return "M";
    case 0x2: return "K";
    case 0x4: return "m";
    case 0x8: return "\xB5";
    default: return {};
    }
}

void DecodeVC850(TDeviceBytes& bytes, TMultimeter& meter, TFormatMemory&)
{
    const std::string_view frame = bytes.View();
    std::string digits;
    for (std::size_t i = 1; i <= 4; ++i)
        digits += static_cast<char>(0x30 + (At(frame, i) & 0x0F));
    std::string number = digits;
    switch (At(frame, 6) & 0x07) {
    case 1: number.insert(1, 1, '.'); break;
    case 2: number.insert(2, 1, '.'); break;
    case 4: number.insert(3, 1, '.'); break;
    default: number += ' '; break;
    }
    number.insert(0, 1, Bit(frame, 0, 1) ? ' ' : '-');
    const bool overload = digits[0] == '?';
    if (overload)
        number = " O.L";
    std::string unit;
    for (const TSymbol& symbol : StatusUnits)
        if (Bit(frame, symbol.Byte, symbol.Bit))
            unit = symbol.Text;
    unit = StatusPrefix(frame) + unit;
    meter.SetValue(1, TMultimeter::NumberValue(number) * TMultimeter::UnitFactor(unit));
    meter.SetValue(2, overload ? 5.0L : 0.0L);
    meter.SetDisplayText(TDeviceBytes(overload ? " O.L " + unit : number + " " + unit));
}

} // namespace

// The VC8x0's segment frame is the first 14 bytes of a frame window's burst;
// its byte 13 tells a frame read from the middle of a transmission.
const TMeterFormat VC8x0Format = {.Serial = {.Line = {.Baud = 2400}},
                                  .Channels = 1, .SerialMoreThan = EndByte, .UsbMoreThan = EndByte, .Decode = DecodeVC8x0};
// The VC850's frame is "more than 11 bytes": the frame window hands each
// burst over as one frame.
const TMeterFormat VC850Format = {.Serial = {.Line = {.Baud = 2400, .Parity = TParity::Odd}},
                                  .Channels = 2, .Overrange = true, .SerialMoreThan = 11, .UsbMoreThan = 10,
                                  .Decode = DecodeVC850};
