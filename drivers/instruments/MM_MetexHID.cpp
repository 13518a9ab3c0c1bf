/*
 * Turns one M-3890D frame into three readings and an overrange flag. SetChannels creates the four
 * channels that Decode later fills, so it must run first. Decode looks up one function code for
 * the whole frame, then spells each display as text and lets the meter's number and unit rules
 * scale it. Nothing is kept between frames.
 */
#include "drivers/instruments/MM_MetexHID.h"

#include <iterator>

namespace {

constexpr std::size_t FrameLength = 18;

// A display's bits (counted from 1 over the frame) and digit bytes.
struct TDisplay {
    // Sign and the points are bit numbers from 1, but X and Y are byte indexes from 0.
    std::size_t Sign, PointP, PointQ, X, Y;
};
constexpr TDisplay Displays[] = {{16, 14, 15, 3, 4}, {48, 46, 47, 7, 8}, {88, 86, 87, 12, 13}};

// The units of the three displays by the function code.
struct TFunctionUnits {
    Byte Code;
    const char* Units[3];
};
// "\xB0" stands apart from "C" and "F", which would otherwise be read as further hex digits.
constexpr TFunctionUnits FunctionUnits[] = {
    {0x00, {"mV", " ", "mV"}},     {0x01, {"V", " ", "V"}},       {0x20, {"Ohm", " ", "Ohm"}},
    {0x21, {"kOhm", " ", "kOhm"}}, {0x22, {"MOhm", " ", "MOhm"}}, {0x30, {"uA", " ", "uA"}},
    {0x31, {"mA", " ", "mA"}},     {0x40, {"mA", " ", "mA"}},     {0x50, {"A", " ", "A"}},
    {0x60, {"uA", "uA", "kHz"}},   {0x61, {"mA", "mA", "kHz"}},   {0x70, {"mA", "mA", "kHz"}},
    {0x80, {"A", "A", "kHz"}},     {0x90, {"kHz", "kHz", "V"}},   {0x91, {"MHz", "MHz", "V"}},
    {0xA0, {"nF", " ", "nF"}},     {0xA1, {"uF", " ", "uF"}},     {0xB0, {"Hz", " ", "V"}},
    {0xE1, {"mV", "mV", " "}},     {0xE2, {"hFE", " ", "hFE"}},   {0xE3, {"\xB0" "C", "\xB0" "C", "\xB0" "F"}},
    {0xE4, {" ", " ", "V"}},       {0xF6, {"V", "db", "kHz"}},
};

bool Bit(std::string_view frame, std::size_t n)
{
    // Bits count from the high end: n = 16 is byte 1, shift 0, its lowest bit.
    const auto byte = static_cast<Byte>(frame[(n - 1) / 8]);
    return (byte >> (7 - (n - 1) % 8) & 1) != 0;
}

char DigitChar(unsigned nibble)
{
    // Nibbles above 9 give no digit; 15 becomes '?', which Decode takes as overrange.
    return static_cast<char>(0x30 + nibble);
}

} // namespace

void TMetexHID::SetChannels(TMultimeter& meter) const
{
    SetOverrangeChannels(meter, 4);
}

void TMetexHID::Decode(TDeviceBytes& bytes, TMultimeter& meter)
{
    const std::string_view frame = bytes.View();
    if (frame.size() < FrameLength)
        return;
    const auto function = static_cast<Byte>(frame[6]);
    const TFunctionUnits* units = nullptr;
    // An unknown code leaves units null, so the unit is empty and the factor 1.
    for (const TFunctionUnits& entry : FunctionUnits)
        if (entry.Code == function)
            units = &entry;
    std::string firstNumber;
    for (std::size_t d = 0; d < std::size(Displays); ++d) {
        const TDisplay& display = Displays[d];
        const auto x = static_cast<Byte>(frame[display.X]);
        const auto y = static_cast<Byte>(frame[display.Y]);
        const bool p = Bit(frame, display.PointP);
        const bool q = Bit(frame, display.PointQ);
        // Digits 1234 with only p set read "12.34", with only q "123.4", with both "1.234".
        const std::size_t pointAfter = p && q ? 1 : p ? 2 : q ? 3 : 0;
        std::string number = Bit(frame, display.Sign) ? "-" : "";
        const unsigned digits[] = {unsigned(x >> 4), unsigned(x & 0x0F), unsigned(y >> 4), unsigned(y & 0x0F)};
        for (std::size_t k = 0; k < std::size(digits); ++k) {
            number += DigitChar(digits[k]);
            if (k + 1 == pointAfter)
                number += '.';
        }
        const std::string unit = units ? std::string(units->Units[d]) : std::string();
        meter.SetValue(static_cast<Integer>(d + 1),
                       TMultimeter::NumberValue(number) * TMultimeter::UnitFactor(unit.substr(0, 5)));
        if (d == 0) {
            firstNumber = number;
            meter.SetDisplayText(TDeviceBytes((number + " " + unit).substr(0, 14)));
        }
    }
    // Only the first display decides the overrange channel.
    meter.SetValue(4, firstNumber.find('?') != std::string::npos ? 5.0L : 0.0L);
    meter.SetHasData(true);
}
