/*
 * Turns the raw frames of four meters into a value on channel 1, a display text and, for two of
 * them, an overload mark on channel 2. The Decode methods read digits, function, range and sign
 * from fixed positions of a frame. Three of them give function and range to FindScale, which walks
 * constant rule tables for a unit and a power of ten. The UT70B builds its number as text instead
 * and gets point, prefix and unit through ByRange. Only the PeakTech decoder keeps a field of its
 * own between frames, the last range, so its lines must be decoded in order of arrival.
 */
#include "drivers/instruments/MM_RangeMeters.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>

namespace {

constexpr Integer Any = INT_MIN;
constexpr Integer All = INT_MAX;

// ---- DPM 8xx: range "0".."6"; a pair not listed has factor 1.
constexpr TScaleRule DpmMilliAmps5[] = {{0, 6, "mA", -5, true}, {Any, All, "mA", 0, false}};
constexpr TScaleRule DpmVolts[] = {{0, 6, "V", -4, true}, {Any, All, "V", 0, false}};
constexpr TScaleRule DpmMilliAmps7[] = {{6, 6, "mA", 0, false}, {0, 5, "mA", -7, true}, {Any, All, "mA", 0, false}};
constexpr TScaleRule DpmAmps[] = {{6, 6, "A", 5, false}, {0, 5, "A", -2, true}, {Any, All, "A", 0, false}};
// A function missing from DpmScales keeps its count unscaled and has no unit.
constexpr TScaleRule DpmOther[] = {{Any, All, "", 0, false}};
constexpr TFunctionScale DpmScales[] = {
    {'9', DpmMilliAmps5}, {';', DpmVolts}, {'=', DpmMilliAmps7}, {'?', DpmAmps},
};

// ---- Benning MM10: the range d is the low nibble of position 1.
constexpr TScaleRule BenningAmps[] = {{Any, All, "A", -3, true}};
constexpr TScaleRule BenningVoltsAC[] = {{Any, All, "V", -3, false}};
// Benning factors lead straight to the value for channel 1, not to the unit named in the rule:
// range 0 with count 1234 gives 1234 x 10^0 = 1234, and only the display text is divided down to
// kHz.
constexpr TScaleRule BenningHertz[] = {{3, 5, "MHz", 0, true}, {Any, All, "kHz", 0, true}};
constexpr TScaleRule BenningOhms[] = {{1, 3, "KOhm", -1, true}, {4, 5, "MOhm", -1, true}, {Any, All, "Ohm", -1, true}};
// No scale is known for continuity: the count as it is.
constexpr TScaleRule BenningContinuity[] = {{Any, All, "Cont", 0, false}};
constexpr TScaleRule BenningFarads[] = {
    {3, 5, "\xB5" "F", -12, true}, {6, 6, "mF", -12, true}, {Any, All, "nF", -12, true}};
constexpr TScaleRule BenningVolts[] = {{4, 4, "mV", -8, true}, {Any, All, "V", -3, true}};
constexpr TScaleRule BenningMicroAmps[] = {{Any, All, "\xB5" "A", -7, true}};
constexpr TScaleRule BenningOther[] = {{Any, All, "??", 0, false}};
constexpr TFunctionScale BenningScales[] = {
    {'0', BenningAmps},   {'1', BenningVoltsAC}, {'2', BenningHertz}, {'3', BenningOhms},
    {'5', BenningContinuity}, {'6', BenningFarads}, {';', BenningVolts}, {'=', BenningMicroAmps},
};

// ---- PeakTech 3430: rd = range character - 30h, f = low nibble of position 7.
constexpr TScaleRule PeakAmps[] = {{Any, All, "A", -3, true}};
constexpr TScaleRule PeakVoltsAC[] = {{Any, All, "V", -4, false}};
// PeakTech factors give the number in the rule's own unit, the reverse of the Benning tables:
// range 3 with count 12345 gives 12345 x 10^(3-6) = 12.345 KHz. DecodeLine applies the unit's
// factor afterwards for channel 1.
constexpr TScaleRule PeakHertz[] = {{3, 4, "KHz", -6, true}, {5, 7, "MHz", -9, true}, {Any, All, "Hz", -2, true}};
constexpr TScaleRule PeakOhms[] = {{0, 0, "Ohm", -2, false}, {4, 6, "MOhm", -8, true}, {Any, All, "KOhm", -5, true}};
constexpr TScaleRule PeakContinuity[] = {{Any, All, "Ohm", -2, false}};
constexpr TScaleRule PeakFarads[] = {{0, 1, "nF", -3, true}, {2, 4, "uF", -6, true}, {Any, All, "mF", -9, true}};
constexpr TScaleRule PeakVolts[] = {{4, 4, "mV", -2, false}, {Any, All, "V", -4, true}};
constexpr TScaleRule PeakMicroAmps[] = {{Any, All, "\xB5" "A", -2, true}};
constexpr TScaleRule PeakMilliAmps[] = {{Any, All, "mA", -3, true}};
constexpr TScaleRule PeakOther[] = {{Any, All, "?", 0, false}};
constexpr TFunctionScale PeakScales[] = {
    {0x0, PeakAmps},  {0x1, PeakVoltsAC}, {0x2, PeakHertz},     {0x3, PeakOhms},      {0x5, PeakContinuity},
    {0x6, PeakFarads}, {0xB, PeakVolts},  {0xD, PeakMicroAmps}, {0xF, PeakMilliAmps},
};

// The DPM's and the Benning's frames: 11 bytes ending in CR LF.
constexpr std::size_t FrameBytes = 11;
// The count includes the LF itself.
constexpr std::size_t LineBytes = 14;

// Positions count from 1. Nothing is checked here, so the caller must have made sure that the
// frame reaches the position. The cast to Byte keeps characters from 80h up from turning negative
// where char is signed.
Byte At(std::string_view frame, std::size_t position)
{
    return static_cast<Byte>(frame[position - 1]);
}

} // namespace

TScale FindScale(std::span<const TFunctionScale> table, std::span<const TScaleRule> other, Integer function,
                 Integer range)
{
    const auto scale = std::find_if(table.begin(), table.end(),
                                     [&](const TFunctionScale& s) { return s.Function == function; });
    // The fallback rules serve only an unlisted function; a listed one whose rules all miss does
    // not fall back to them.
    const std::span<const TScaleRule> rules = scale != table.end() ? scale->Rules : other;
    for (const TScaleRule& rule : rules) {
        if ((rule.From != Any && range < rule.From) || (rule.To != All && range > rule.To))
            continue;
        // For the DPM's ';' at range 2 the rule {0, 6, "V", -4, true} gives 2 - 4 = -2, a factor
        // of 0.01, so 1234 becomes 12.34.
        const Integer exponent = rule.Exponent + (rule.ByRange ? range : 0);
        return {rule.Unit, std::pow(10.0L, static_cast<Extended>(exponent))};
    }
    // Reached only when no rule holds the range. The tables above each end in an Any..All rule, so
    // this matters for a table without one.
    return {"", 1.0L};
}

// The header's extern declarations give these four constants external linkage; a constexpr at
// namespace scope would otherwise be visible in this source alone.
constexpr TMeterLineRow DPM8xxLine = {.Line = {.Baud = 2400, .DataBits = 7, .Parity = TParity::Odd},
                                        .Framing = TSerialFraming::Polled,
                                        .WatchdogMs = 300,
                                        .SilentLimit = 15};
constexpr TMeterLineRow BenningMM10Line = {.Line = {.Baud = 19200},
                                             .Framing = TSerialFraming::Polled,
                                             .WatchdogMs = 300,
                                             .Mask = 0x7F,
                                             .SilentLimit = 20};
constexpr TMeterLineRow PeakTech3430Line = {.Line = {.Baud = 19200, .DataBits = 7},
                                              .Framing = TSerialFraming::Polled,
                                              .WatchdogMs = 300,
                                              .Mask = 0x7F,
                                              .SilentLimit = 20};
constexpr TMeterLineRow UT70BLine = {.Line = {.Baud = 2400, .DataBits = 7, .Parity = TParity::Odd}};

// ---- TDPM8xx

void TDPM8xx::Decode(TDeviceBytes& frame, TMultimeter& meter)
{
    // The block counts as a decoded frame before its digits are looked at, so one with unreadable
    // digits still reports the meter as present while value and text stay as they were.
    const bool refused = ReadCrLfBlocks(frame, FrameBytes, meter, [&](std::string_view block) {
        meter.SetHasData(true);
        meter.FrameDecoded();
        DecodeFrame(block, meter);
    });
    // A frame out of step: what waits on the line goes too.
    if (refused)
        meter.PurgeLine();
}

void TDPM8xx::DecodeFrame(std::string_view block, TMultimeter& meter)
{
    std::string digits(block.substr(1, 4));
    // A digit garbled on the line would read as another number.
    const auto shown = DisplayedNumber(digits);
    if (!shown)
        return;
    Extended value = *shown;
    // Bit 2 of position 7 is the sign; the digits themselves carry none.
    const bool negative = At(block, 7) & 0x04;
    if (negative)
        value = -value;
    digits.insert(0, negative ? "-" : " ");
    const TScale scale = FindScale(DpmScales, DpmOther, At(block, 6), At(block, 1) - '0');
    meter.SetValue(1, scale.Factor * value);
    meter.SetDisplayText(TDeviceBytes(digits + " " + scale.Unit));
}

// ---- TBenningMM10

// Frames are cut every 11 bytes from the first byte received; one that
// does not end in CR LF is out of step, and the frames start again at the
// next CR LF (the whole frame after one cut short reads).
void TBenningMM10::Decode(TDeviceBytes& frame, TMultimeter& meter)
{
    ReadCrLfBlocks(frame, FrameBytes, meter, [&](std::string_view block) {
        meter.SetHasData(true);
        meter.FrameDecoded();
        // Unreadable digits end the work on this block only, leaving the previous reading in
        // place.
        const auto count = MeterStrToInt(block.substr(1, 4));
        if (!count)
            return;
        const Extended value = (At(block, 7) & 0x04) ? -*count : *count;
        const TScale scale = FindScale(BenningScales, BenningOther, At(block, 6), At(block, 1) & 0x0F);
        const Extended reading = value * scale.Factor;
        meter.SetValue(1, reading);
        // The text goes back from the channel value to the rule's unit. Function '3', range 2,
        // count 1234: the factor 10^(2-1) gives 12340 for channel 1, and a unit factor of 1000 for
        // KOhm brings the text to 12.34.
        meter.SetDisplayText(TDeviceBytes::FromText(MeterFixedText(reading / TMultimeter::UnitFactor(scale.Unit), 3, true) + " " + scale.Unit));
    }, {.At = 1, .Count = 4});
}

// ---- TPeakTech3430

void TPeakTech3430::SetChannels(TMultimeter& meter) const
{
    // Channel 2 holds the overload mark: DecodeLine writes 5 on overload and 0 with a shown
    // reading.
    SetOverrangeChannels(meter, 2);
}

void TPeakTech3430::Decode(TDeviceBytes& bytes, TMultimeter& meter)
{
    const std::string_view frame = bytes.View();
    // A line is exactly 14 bytes up to its LF; any other is dropped.
    bool whole = false;
    bool refused = false;
    std::size_t from = 0;
    for (std::size_t end = frame.find('\n'); end != std::string_view::npos; end = frame.find('\n', from)) {
        // With from at 0 and the LF at index 13, 13 + 1 - 0 = 14 and the line is taken.
        if (end + 1 - from == LineBytes) {
            meter.SetHasData(true);
            meter.FrameDecoded();
            DecodeLine(frame.substr(from, LineBytes), meter);
            whole = true;
        } else {
            refused = true;
        }
        // The next line starts after this LF whether the line was taken or dropped, so one damaged
        // line does not shift those behind it.
        from = end + 1;
    }
    // Must come after the loop, because frame is a view into these bytes. An unfinished line stays
    // for the next call, and without any LF from is 0 and nothing is dropped.
    bytes.DropFront(from);
    meter.FramesRead(whole, refused);
}

void TPeakTech3430::DecodeLine(std::string_view line, TMultimeter& meter)
{
    const Integer status = At(line, 8) - 0x30;
    // An overload leaves channel 1 and LastRange untouched, so the next line is compared with the
    // range known before the overload.
    if (status & 0x01) {
        meter.SetValue(2, 5.0L);
        meter.SetDisplayText(TDeviceBytes::FromText("O.L "));
        return;
    }
    const Integer rd = At(line, 1) - 0x30;
    // Digits that are not five digits (a zero byte among them) are a damaged
    // line: read as 0, they would show a reading the meter never had.
    const auto count = MeterStrToInt(line.substr(1, 5));
    if (!count) {
        // The range is noted even from a damaged line, so the next good line of the same range can
        // show.
        LastRange = rd;
        return;
    }
    const Extended value = (status & 0x04) ? -*count : *count;
    const Integer f = At(line, 7) & 0x0F;
    TScale scale = FindScale(PeakScales, PeakOther, f, rd);
    const Byte flags = At(line, 11);
    // Bit 0 of position 11 overrides the function's scale: with bit 1 also set the line is read by
    // the frequency rules, otherwise as a percentage. A count of 505 then shows 5.05 when f is 2
    // and 50.5 for other functions.
    if (flags & 0x01) {
        if (flags & 0x02)
            scale = FindScale(PeakScales, PeakOther, 0x2, rd);
        else
            scale = {"%", f == 2 ? 1E-2L : 1E-1L};
    }
    // The first frame of a new range may still carry the old range's digits.
    if (rd == LastRange) {
        const Extended reading = value * scale.Factor;
        // Function 3, range 1, count 12345 gives 12345 x 10^(1-5) = 1.2345 KOhm for the text;
        // channel 1 gets that times the factor of KOhm.
        meter.SetValue(1, TMultimeter::UnitFactor(scale.Unit) * reading);
        meter.SetValue(2, 0.0L);
        meter.SetDisplayText(TDeviceBytes::FromText(MeterFixedText(reading, 4) + " " + scale.Unit));
    }
    // Set only after the comparison, or every line would match itself. The start value of -1000
    // lies outside what a character minus 30h can give, so the first line never shows.
    LastRange = rd;
}

// ---- TUT70B

namespace {

// A value by (function, range character): the first row of the function
// whose ranges hold the character, or whose ranges are empty (any).
template <class T>
struct TRangeRow {
    char Function;
    std::string_view Ranges;
    T Value;
};

template <class T, std::size_t N>
T ByRange(const TRangeRow<T> (&rows)[N], char function, char range, T fallback)
{
    // Row order decides: a row with empty Ranges takes any character, so it must stand behind the
    // narrower rows of its function.
    for (const auto& row : rows)
        if (row.Function == function && (row.Ranges.empty() || row.Ranges.find(range) != std::string_view::npos))
            return row.Value;
    return fallback;
}

// The value is the index in the four digits where the point goes: 1 makes 1234 into 1.234, and 4
// stands for no point.
constexpr TRangeRow<Integer> UT70BPoints[] = {
    {'1', "", 1},    {'2', "03", 1},  {'2', "14", 2}, {'2', "25", 3},  {'3', "03", 3}, {'3', "14", 1},
    {'3', "25", 2},  {'4', "", 4},    {'6', "036", 1}, {'6', "147", 2}, {'6', "25", 3}, {'9', "0", 2},
    {'9', "1", 3},   {';', "03", 3},  {';', "1", 1},  {';', "2", 2},   {';', "4", 4},  {'=', "0", 3},
    {'=', "1", 4},
};
// The row {'3', "0", ""} looks idle but is needed: without it range '0' would fall through to the
// open row and get "M".
constexpr TRangeRow<const char*> UT70BPrefixes[] = {
    {'2', "012", "k"}, {'2', "", "M"},   {'3', "0", ""},  {'3', "123", "k"}, {'3', "", "M"}, {'6', "012", "n"},
    {'6', "345", "u"}, {'6', "", "m"},   {'9', "", "m"},  {';', "0", "m"},   {'=', "", "u"},
};
// Function '4' is absent because Decode picks its unit from a status bit.
constexpr TRangeRow<const char*> UT70BUnits[] = {
    {'1', "", "V"}, {';', "", "V"}, {'2', "", "Hz"}, {'3', "", "Ohm"}, {'6', "", "F"},
    {'9', "", "A"}, {'=', "", "A"}, {'?', "", "A"},
};

constexpr std::size_t UT70BMinBytes = 12;

} // namespace

void TUT70B::SetChannels(TMultimeter& meter) const
{
    SetOverrangeChannels(meter, 2);
}

void TUT70B::Decode(TDeviceBytes& bytes, TMultimeter& meter)
{
    const std::string_view frame = bytes.View();
    if (frame.size() < UT70BMinBytes)
        return;
    // Plain indexes count from 0 and At counts from 1, so this is position 6, just before the
    // status at 7.
    const char function = frame[5];
    const char range = frame[0];
    const Byte status = At(frame, 7);
    std::string number;
    // Keeping the low nibble always yields exactly four characters, so the insert at index 1 to 4
    // below stays within the string.
    for (std::size_t k = 2; k <= 5; ++k)
        number += static_cast<char>('0' + (At(frame, k) & 0x0F));
    const Integer point = ByRange(UT70BPoints, function, range, 2);
    number.insert(static_cast<std::size_t>(point), point > 3 ? " " : ".");
    // The sign goes in after the point; put in first, it would shift the point one digit to the
    // left.
    number.insert(0, status & 0x04 ? "-" : " ");
    const bool overload = status & 0x01;
    if (overload)
        number = " O.L";
    std::string unit = function == '4' ? (status & 0x08 ? "\xB0" "C" : "\xB0" "F") : ByRange(UT70BUnits, function, range, "");
    // Prefix and unit are joined before UnitFactor sees them. Function '2', range '1', digits 1234
    // give "12.34" and "kHz", so channel 1 gets 12.34 times the factor of kHz.
    unit.insert(0, ByRange(UT70BPrefixes, function, range, ""));
    meter.SetValue(1, TMultimeter::NumberValue(number) * TMultimeter::UnitFactor(unit));
    meter.SetDisplayText(TDeviceBytes(overload ? " O.L " + unit : number + " " + unit));
    // Written for both cases, so the next normal frame clears an earlier overload.
    meter.SetValue(2, overload ? 5.0L : 0.0L);
}
