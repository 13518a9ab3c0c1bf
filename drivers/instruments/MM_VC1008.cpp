/*
 * Turns a line of the meter into a value and a display text once it has passed a chain of gates:
 * length, text check, overload count, then decimal-point settling. The counters stay in the
 * decoder, so the outcome depends on the lines before it. A line stopped at a gate leaves value
 * and display as they were.
 */
#include "drivers/instruments/MM_VC1008.h"

#include "drivers/instruments/MM_MeterText.h"

namespace {

// Offsets count from 0. Number and unit adjoin, so one text check covers both, and a line needs at
// least 26 + 3 = 29 bytes.
constexpr std::size_t NumberAt = 20;
constexpr std::size_t NumberLength = 6;
constexpr std::size_t UnitAt = 26;
constexpr std::size_t UnitLength = 3;
constexpr Integer SettleFrames = 5;
constexpr Integer OverloadFrames = 3;

std::string Unit(std::string_view raw)
{
    std::string unit;
    for (const char c : raw) {
        if (c == '?')
            unit += "Ohm";
        else if (c == 'u')
            unit += '\xB5';   // "µ"
        else
            unit += c;
    }
    return unit;
}

} // namespace

void TVC1008::Decode(TDeviceBytes& bytes, TMultimeter& meter)
{
    const std::string_view frame = bytes.View();
    if (frame.size() < UnitAt + UnitLength)
        return;
    std::string number(frame.substr(NumberAt, NumberLength));
    const bool overload = number.find('L') != std::string::npos;
    // The number and the unit are text: a line with a zero byte in them or
    // another number is damaged and changes nothing, not even the counters.
    if (!IsMeterText(frame.substr(NumberAt, NumberLength + UnitLength)) || (!overload && !DisplayedNumber(number)))
        return;
    if (overload) {
        if (OverloadCount < OverloadFrames) {
            ++OverloadCount;
            return;
        }
        number = " O.L";
    }
    OverloadCount = 0;
    const auto point = number.find('.');
    // Counted from 1 so that 0 can mean no point: " 12.34" gives 4.
    const Integer position = point == std::string::npos ? 0 : static_cast<Integer>(point) + 1;
    // The line with the new position and the next five are dropped; the sixth after it is shown,
    // unless another change restarts the count.
    if (position != PointPosition) {
        PointPosition = position;
        SettleCount = SettleFrames;
        return;
    }
    if (SettleCount > 0) {
        --SettleCount;
        return;
    }
    const std::string unit = Unit(frame.substr(UnitAt, UnitLength));
    meter.SetValue(1, TMultimeter::NumberValue(number) * TMultimeter::UnitFactor(unit));
    meter.SetDisplayText(TDeviceBytes(number + " " + unit));
}
