/*
 * Turns the raw answers of two polled multimeters into channel values, an overload level and a
 * display text. Each Decode picks its function, range and flag bytes by fixed position, builds the
 * number as text, looks up the unit by code and multiplies the parsed number by the unit's factor.
 * Neither Decode stores anything in its decoder between frames: the knowledge sits in constant
 * tables and the results go straight to the meter.
 */
#include "drivers/instruments/MM_CodedMeters.h"

#include <algorithm>
#include <initializer_list>

namespace {

// ---- UT70D

constexpr std::size_t UT70DMinBytes = 12;
constexpr Byte UT70DLead = 0xE2;

// A value for function codes and range codes; empty lists match any.
template <class T>
struct TCodeRule {
    // The lists do not own their codes, so a rule written inside a call must not be kept beyond
    // that call.
    std::initializer_list<Byte> Functions;
    std::initializer_list<Byte> Ranges;
    T Value;
};

bool Holds(std::initializer_list<Byte> codes, Byte code)
{
    return codes.size() == 0 || std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The first rule that matches, else the fallback.
template <class T>
T ByCodes(std::initializer_list<TCodeRule<T>> rules, Byte function, Byte range, T fallback)
{
    // Order counts where rules overlap: in UT70DUnit, E0h with range B2h must stand before E0h
    // with an empty range list, or it would give "Ohm" instead of "S".
    for (const auto& rule : rules)
        if (Holds(rule.Functions, function) && Holds(rule.Ranges, range))
            return rule.Value;
    return fallback;
}

// How many digits stand before the decimal point; 2 where no rule fits. With the frequency flag
// the range is looked up again by itself, and the function's result is only the fallback: range
// 8Ch then gives 3 whatever the function.
Integer UT70DPoint(Byte f, Byte r, bool frequency)
{
    const Integer point = ByCodes<Integer>({{{0xA8, 0xA9}, {0x82}, 1},
                                            {{0xB0, 0xB1}, {0x8A}, 3},
                                            {{0xD8}, {}, 1},
                                            {{0xE0}, {0x82, 0x9A}, 3},
                                            {{0xE0}, {0x8A, 0xA2}, 1},
                                            {{0xE1}, {0x80, 0x98}, 1},
                                            {{0xE1}, {0x90, 0xA8}, 3},
                                            {{0xE8}, {0x8A}, 3},
                                            {{0xF0}, {0x82}, 1},
                                            {{0xF0}, {0x92}, 3},
                                            {{0xF0}, {0x9A}, 4},
                                            {{0xF8}, {0x82, 0x9A}, 3},
                                            {{0xF8}, {0x8A}, 1},
                                            {{0xF8}, {0xA2}, 4}},
                                           f, r, 2);
    if (!frequency)
        return point;
    return ByCodes<Integer>({{{}, {0x8C, 0xA4}, 3}, {{}, {0x94, 0xAC}, 1}, {{}, {0x9C}, 2}}, f, r, point);
}

const char* UT70DPrefix(Byte f, Byte r, bool frequency)
{
    // Percent readings take no prefix; without this exit function E8h, for one, would put "m"
    // before the "%".
    if (r == 0x9D)
        return "";
    const char* prefix = ByCodes<const char*>({{{0xB0, 0xB1}, {}, "m"},
                                               {{0xE0}, {0xA2, 0xAA}, "M"},
                                               {{0xE0}, {0x8A, 0x92, 0x9A}, "k"},
                                               {{0xE0}, {0xB2}, "n"},
                                               {{0xE1}, {0x80, 0x88, 0x90}, "n"},
                                               {{0xE1}, {0x98, 0xA0, 0xA8}, "u"},
                                               {{0xE8}, {}, "m"},
                                               {{0xF8}, {0x82}, "m"}},
                                              f, r, "");
    if (!frequency)
        return prefix;
    // An empty prefix is a match here, not a miss: at range 8Ch it replaces the "m" that function
    // B0h would give.
    return ByCodes<const char*>({{{}, {0x8C}, ""}, {{}, {0x94, 0x9C, 0xA4}, "k"}, {{}, {0xAC}, "M"}}, f, r, prefix);
}

const char* UT70DUnit(Byte f, Byte r, bool frequency)
{
    // The percent range wins over the frequency flag.
    if (r == 0x9D)
        return "%";
    if (frequency)
        return "Hz";
    return ByCodes<const char*>({{{0xA8, 0xA9, 0xB0, 0xB1}, {}, "A"},
                                 {{0xD8, 0xE8, 0xF0, 0xF8}, {}, "V"},
                                 {{0xE0}, {0xB2}, "S"},
                                 {{0xE0}, {}, "Ohm"},
                                 {{0xE1}, {}, "F"}},
                                f, r, "");
}

// ---- MS-1280

struct TMS1280Unit {
    Byte Function;
    const char* Main;
    const char* Sub;
};
// The degree texts are split in two literals because a hex escape takes in every hex digit that
// follows, so an unsplit C or F would become part of the number.
constexpr TMS1280Unit MS1280Units[] = {
    {0x00, "mV", "mV"},   {0x01, "V", "V"},       {0x11, "V", "KHz"},   {0x20, "Ohm", "Ohm"}, {0x21, "KOhm", "KOhm"},
    {0x22, "MOhm", "MOhm"}, {0x30, "uA", "uA"},   {0x41, "mA", "mA"},   {0x60, "uA", "KHz"},  {0x71, "mA", "KHz"},
    {0x90, "MHz", "V"},   {0x91, "MHz", "V"},     {0x92, "KHz", "V"},   {0x93, "KHz", "V"},   {0x94, "KHz", "V"},
    {0xA0, "nF", "nF"},   {0xB0, "Hz", "V"},      {0xE1, "mV", ""},     {0xE3, "\xB0" "C", "\xB0" "F"},
};

// The main display's fixed texts, by the byte at position 5.
constexpr std::pair<Byte, const char*> MS1280Fixed[] = {
    {0x11, "1"},    {0x22, "5"},    {0x33, "10"},   {0x44, "50"},   {0x55, "60"},   {0x66, "100"},   {0x77, "400"},
    {0x88, "500"},  {0x99, "1000"}, {0xAA, "2000"}, {0xBB, "4000"}, {0xCC, "5000"}, {0xDD, "10000"},
};

constexpr std::size_t MS1280Bytes = 9;

// A display from its flags (bit 5 overload, bit 4 negative, low nibble the
// point code: 2 before d0, 4 before d1, 8 before d2) and its two BCD bytes.
std::string BcdDisplay(Byte flags, Byte high, Byte low)
{
    if (flags & 0x20)
        return "O.L";
    // The nibble is compared as a whole, so a value other than 2, 4 or 8 gives no point. Flags 14h
    // with the bytes 12h and 34h give "-12.34".
    const Byte point = flags & 0x0F;
    const auto digit = [](Byte nibble) { return static_cast<char>('0' + nibble); };
    std::string text(1, digit(high >> 4));
    if (point == 8)
        text += '.';
    text += digit(high & 0x0F);
    if (point == 4)
        text += '.';
    text += digit(low >> 4);
    if (point == 2)
        text += '.';
    text += digit(low & 0x0F);
    if (flags & 0x10)
        text.insert(0, "-");
    return text;
}

} // namespace

constexpr Byte AskUT70D[] = {0x89};
constexpr Byte AskD[] = {'D'};
// The header's extern declaration gives these constexpr rows external linkage; without it they
// would be local to this source and the decoder rows could not take their addresses.
constexpr TMeterLineRow UT70DLine = {.Line = {.Baud = 9600}, .Request = AskUT70D};
constexpr TMeterLineRow MS1280Line = {.Line = {.Baud = 9600}, .Framing = TSerialFraming::Whole, .Request = AskD};

// ---- TUT70D

void TUT70D::SetChannels(TMultimeter& meter) const
{
    // Goes with Decode, which writes the reading to channel 1 and the overload level to channel 2.
    SetOverrangeChannels(meter, 2);
}

void TUT70D::Decode(TDeviceBytes& frame, TMultimeter& meter)
{
    if (frame.Size() < UT70DMinBytes)
        return;
    // Positions count from 1 after the lead byte. Twelve bytes less the lead leave eleven, so
    // position 10, the highest one read, is inside the frame either way.
    const std::string_view bytes = frame.View().substr(frame[0] == UT70DLead ? 1 : 0);
    const auto at = [&](std::size_t position) { return static_cast<Byte>(bytes[position - 1]); };
    const Byte f = at(2);
    // Bit 6 is masked out because the range tables list their codes without it: CAh is looked up
    // as 8Ah.
    const Byte r = at(3) & 0xBF;
    const Byte flags = at(5);
    const bool negative = flags & 0x10;
    const bool overload = flags & 0x08;
    const bool frequency = flags & 0x04;
    const auto digit = [&](std::size_t position) { return static_cast<char>('0' + (at(position) & 0x0F)); };
    std::string number;
    // A frequency has five digits, from position 6; other readings have four, from position 7.
    for (std::size_t k = frequency ? 6 : 7; k <= 10; ++k)
        number += digit(k);
    const Integer point = UT70DPoint(f, r, frequency);
    // The point goes in before the sign, since it is counted in digits. It is at most 4 and the
    // number has at least four digits, so the insert stays within the text. Function E0h, range
    // 8Ah and the digits 4700 give point 1 and " 4.700 kOhm".
    number.insert(static_cast<std::size_t>(point), point > 3 ? " " : ".");
    number.insert(0, negative ? "-" : " ");
    // A low nibble of 10 becomes ':', the character after '9', and stands for overload in the
    // leading digit.
    if (digit(7) == ':')
        number = " O.L";
    const std::string unit = std::string(UT70DPrefix(f, r, frequency)) + UT70DUnit(f, r, frequency);
    meter.SetValue(1, TMultimeter::NumberValue(number) * TMultimeter::UnitFactor(unit));
    meter.SetDisplayText(TDeviceBytes(overload ? " O.L " + unit : number + " " + unit));
    meter.SetValue(2, overload ? 5.0L : 0.0L);
}

// ---- TMetexMS1280

void TMetexMS1280::SetChannels(TMultimeter& meter) const
{
    SetOverrangeChannels(meter, 3);
}

void TMetexMS1280::Decode(TDeviceBytes& frame, TMultimeter& meter)
{
    // The destructor empties the frame on each way out, the early returns included, and only after
    // the last byte has been read through it.
    struct TEmptied {
        TDeviceBytes& Bytes;
        ~TEmptied() { Bytes.Clear(); }
    } emptied{frame};
    if (frame.Size() > MS1280Bytes) {
        meter.PurgeLine();
        meter.SetDisplayText(TDeviceBytes::FromText("----"));
        meter.SetHasData(false);
        return;
    }
    // A short answer is dropped without touching the meter, so its values and text stay as they
    // were.
    if (frame.Size() < MS1280Bytes)
        return;
    const auto at = [&](std::size_t position) { return frame[position - 1]; };
    const Byte function = at(2);
    std::string main;
    // Function codes with bits 7, 5 and 4 set show a fixed text unless the overload bit is on: B0h
    // with 44h at position 5 reads "50 Hz". A byte not in the table gives an empty text.
    if (!(at(3) & 0x20) && (function & 0xB0) == 0xB0) {
        const auto* fixed = std::find_if(std::begin(MS1280Fixed), std::end(MS1280Fixed),
                                         [&](const auto& entry) { return entry.first == at(5); });
        main = fixed != std::end(MS1280Fixed) ? fixed->second : "";
    } else {
        main = BcdDisplay(at(3), at(4), at(5));
    }
    const auto* units = std::find_if(std::begin(MS1280Units), std::end(MS1280Units),
                                     [&](const TMS1280Unit& u) { return u.Function == function; });
    const std::string unit1 = units != std::end(MS1280Units) ? units->Main : "";
    const std::string unit2 = units != std::end(MS1280Units) ? units->Sub : "";
    const bool over = main.find("O.L") != std::string::npos;
    meter.SetValue(3, over ? 5.0L : 0.0L);
    // On overload channel 1 gets no new value; channel 3 and the text tell of it.
    if (!over)
        meter.SetValue(1, TMultimeter::NumberValue(main) * TMultimeter::UnitFactor(unit1));
    meter.SetDisplayText(TDeviceBytes(main + " " + unit1));
    const std::string sub = BcdDisplay(at(6), at(7), at(8));
    // An overload of the sub display only skips the write to channel 2; channel 3 follows the main
    // display alone.
    if (sub.find("O.L") == std::string::npos)
        meter.SetValue(2, TMultimeter::NumberValue(sub) * TMultimeter::UnitFactor(unit2));
}
