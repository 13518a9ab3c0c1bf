#include "drivers/instruments/MM_VC1008.h"

namespace {

constexpr std::size_t NumberAt = 20;
constexpr std::size_t NumberLength = 6;
constexpr std::size_t UnitAt = 26;
constexpr std::size_t UnitLength = 3;
constexpr Integer SettleFrames = 5;
constexpr Integer OverloadFrames = 3;

AnsiString Unit(const AnsiString& raw)
{
    AnsiString unit;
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

void TVC1008::Decode(AnsiString& frame, TMultimeter& meter)
{
    if (frame.size() < UnitAt + UnitLength)
        return;
    AnsiString number = frame.substr(NumberAt, NumberLength);
    if (number.find('L') != AnsiString::npos) {
        if (OverloadCount < OverloadFrames) {
            ++OverloadCount;
            return;
        }
        number = " O.L";
    }
    OverloadCount = 0;
    const auto point = number.find('.');
    const Integer position = point == AnsiString::npos ? 0 : static_cast<Integer>(point) + 1;
    if (position != PointPosition) {
        PointPosition = position;
        SettleCount = SettleFrames;
        return;
    }
    if (SettleCount > 0) {
        --SettleCount;
        return;
    }
    const AnsiString unit = Unit(frame.substr(UnitAt, UnitLength));
    meter.SetValue(1, TMultimeter::NumberValue(number) * TMultimeter::UnitFactor(unit));
    meter.SetDisplayText(number + " " + unit);
}
