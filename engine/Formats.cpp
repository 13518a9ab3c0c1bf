/*
 * Turns numbers into display text for the kinds Fixed, Float, Expo, Hexadecimal, Binary and
 * Unformatted, reads and writes binary digit strings, and streams a format's settings.
 * FormatNumber calls FormatValue, which picks one deciding kind, clamps the digit counts and hands
 * over to that kind's formatter. The signed kinds keep a leading blank as the sign's place, and
 * FormatNumber later overwrites it with "+" so the width does not change. The formatters rely on
 * the clamped counts because their buffers are sized for that limit.
 */
#include "engine/Formats.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "platform/NamedValues.h"
#include "platform/Stream.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Digit counts come from files and dialogs; beyond this no display makes sense
// and a wild value must not ask for a huge text.
constexpr Integer MaxFormatDigits = 255;

// A negative count becomes 0 and one above 255 becomes 255. The buffers in FixedText and
// FormatExpo have room for that many digits and no length check of their own, so a count from
// outside must pass through here first.
Integer ClampDigits(Integer n) { return std::clamp(n, 0, MaxFormatDigits); }

// The option that decides how a value is written: the first one set in this order.
bool DecidingKind(TFormatOptions options, TFormatOption& kind)
{
    // NoZero is missing on purpose of the search: a set that holds nothing else has no deciding
    // kind, and FormatValue then gives an empty text. With Fixed and Hexadecimal both set, Fixed
    // decides.
    static constexpr TFormatOption order[] = {
        TFormatOption::Unformatted, TFormatOption::Expo,        TFormatOption::Fixed,
        TFormatOption::Float,       TFormatOption::Hexadecimal, TFormatOption::Binary,
    };
    for (TFormatOption o : order)
        if (options.Contains(o)) {
            kind = o;
            return true;
        }
    return false;
}

// Asks for the deciding kind rather than for the presence of a bit, so the answer agrees with what
// FormatValue writes when several kinds are set.
bool TakesPlusSign(TFormatOptions options)
{
    TFormatOption kind;
    return DecidingKind(options, kind)
        && (kind == TFormatOption::Fixed || kind == TFormatOption::Float || kind == TFormatOption::Expo);
}

// A negative count leaves just the lead. Overflow(" ", 3) gives " >>>", the blank being the sign's
// place.
AnsiString Overflow(const char* lead, Integer count)
{
    return AnsiString(lead) + AnsiString(static_cast<std::size_t>(std::max(count, 0)), '>');
}

// The exact binary value rounded to `decimals` places (ties to even), "." as
// point. The sign is the rounded value's: what rounds to zero is written as
// zero, as -0 is, so a small negative value never shows as "-0.00".
AnsiString FixedText(double value, Integer decimals)
{
    char buf[330 + MaxFormatDigits];   // 309 integer digits of DBL_MAX, sign, point
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    AnsiString text(buf, r.ptr);
    // With 2 decimals -0.004 becomes "-0.00", which holds nothing but sign, zeros and point, and
    // loses its sign; -0.006 becomes "-0.01" and keeps it.
    if (text[0] == '-' && text.find_first_not_of("-0.") == AnsiString::npos)
        text.erase(0, 1);
    return text;
}

// The digit count is that of the significant digits, at least one, so the precision passed on is
// one less: 1234 with 3 digits gives "1.23e+03" and in the end " 1.23E+03".
AnsiString FormatExpo(Integer digits, double value)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? " NAN" : (value < 0 ? "-INF" : " INF");
    char buf[64 + MaxFormatDigits];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific,
                           std::max(digits, 1) - 1);
    AnsiString text(buf, r.ptr);   // "1.23e+03": the exponent has its sign and two digits at least
    std::replace(text.begin(), text.end(), 'e', 'E');
    return value < 0 ? text : " " + text;
}

// The width is the sign's place, the digits and, if there are decimals, the point and the
// decimals: 3 digits and 2 decimals make 7. Both normal and overflow results have exactly this
// width.
AnsiString FormatFixed(bool noZero, Integer digits, Integer decimals, double value)
{
    const Integer width = decimals == 0 ? digits + 1 : digits + decimals + 2;
    if (!std::isfinite(value))
        return Overflow(value < 0 ? "-" : " ", width - 1);
    AnsiString text = FixedText(value, decimals);
    const bool negative = text[0] == '-';
    const auto w = static_cast<std::size_t>(width);
    if (text.size() < w)
        text.insert(0, w - text.size(), ' ');
    // A negative value may use the first place for its sign, so only a longer text overflows:
    // -1234.5 in width 7 is "-1234.50", 8 characters, and gives "->>>>>>".
    if (negative && text.size() > w)
        return Overflow("-", width - 1);
    // A positive value keeps its first place free for the sign.
    if (value > 0 && (text.size() > w || text[0] != ' '))
        return Overflow(" ", width - 1);
    // With NoZero the sign already stands right before the first digit;
    // otherwise it goes to the front and zeros fill the places behind it.
    if (!noZero) {
        const std::size_t sign = text.find('-');
        if (sign != AnsiString::npos && sign > 0) {
            text[sign] = ' ';
            text[0] = '-';
        }
        // Starts behind the sign's place, which must stay blank or "-". With 3 digits and 2
        // decimals 3.14159 goes from "   3.14" to " 003.14", and -3.14159 from "  -3.14" by way of
        // the moved sign to "-003.14".
        std::replace(text.begin() + 1, text.end(), ' ', '0');
    }
    return text;
}

// Here digits counts the places before and after the point together; the integer part takes what
// it needs and the decimals get the rest. Every result, overflow included, is digits + 2
// characters long, so columns stay aligned.
AnsiString FormatFloat(Integer digits, double value)
{
    if (!std::isfinite(value) || value > 1e12 || value < -1e12)
        return Overflow(value < 0 ? "-" : " ", digits + 1);
    // Rounding comes before the integer digits are counted, so a carry is seen: 9.9996 with 3
    // digits becomes "10.000", has two integer digits and ends as " 10.0".
    const AnsiString t = FixedText(value, digits);
    const char* sign = t[0] == '-' ? "-" : " ";
    const std::size_t begin = t[0] == '-' ? 1 : 0;
    // With 0 digits the text has no point and find gives npos; the minimum then makes the whole
    // text the integer part.
    const std::size_t point = std::min(t.find('.'), t.size());
    const auto integerDigits = static_cast<Integer>(point - begin);
    const Integer k = digits - integerDigits;
    if (k < 0)
        return Overflow(sign, digits + 1);
    AnsiString text = sign + t.substr(begin, point - begin);
    // The +1 is the point itself. For 3.14159 with 3 digits the text is "3.142", k is 2, and ".14"
    // is appended to " 3". When k is 0 a blank stands in for the point to keep the length.
    if (k > 0)
        text += t.substr(point, static_cast<std::size_t>(k) + 1);   // cut, not rounded again
    else
        text += ' ';
    return text;
}

AnsiString FormatHexadecimal(Integer digits, double value)
{
    // Written as a negated range so that NaN fails it too. It must come before the cast, as
    // converting a double outside the range of the unsigned type is undefined. The cast drops the
    // fraction: 255.9 with 4 digits gives "00FF".
    if (!(value >= 0 && value <= 4294967295.0))
        return Overflow("", digits);
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::uint32_t>(value), 16);
    AnsiString text(buf, r.ptr);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c; });
    const auto w = static_cast<std::size_t>(digits);
    if (text.size() > w)
        return Overflow("", digits);
    return AnsiString(w - text.size(), '0') + text;
}

// Works on the double itself, so more than 32 digits are possible. Bit i is the parity of the
// value divided by 2^i and rounded down: 5 with 4 digits gives 1, 0, 1, 0 from the lowest place,
// written "0101". The negated test also sends NaN to the overflow text.
AnsiString FormatBinaryDigits(Integer digits, double value)
{
    // value < 2^digits  <=>  its integer part fits in `digits` bits
    if (!(value >= 0) || value >= std::ldexp(1.0, digits))
        return Overflow("", digits);
    AnsiString text(static_cast<std::size_t>(digits), '0');
    for (Integer i = 0; i < digits; ++i)   // scaling by powers of two is exact
        if (std::fmod(std::floor(std::ldexp(value, -i)), 2.0) != 0)
            text[static_cast<std::size_t>(digits - 1 - i)] = '1';
    return text;
}

} // namespace

AnsiString FormatValue(TFormatOptions options, Integer digits, Integer decimals, double value)
{
    // Set only when DecidingKind answers true, so it must not be read before that test.
    TFormatOption kind;
    if (!DecidingKind(options, kind))
        return {};
    digits = ClampDigits(digits);
    decimals = ClampDigits(decimals);
    if (value == 0)
        value = 0.0;   // -0 is written as 0
    switch (kind) {
    case TFormatOption::Unformatted:
        return LocaliseDecimalSeparator(FormatGeneral(value, 15, 0));
    case TFormatOption::Expo:
        return LocaliseDecimalSeparator(FormatExpo(digits, value));
    case TFormatOption::Fixed:
        return LocaliseDecimalSeparator(
            FormatFixed(options.Contains(TFormatOption::NoZero), digits, decimals, value));
    case TFormatOption::Float:
        return LocaliseDecimalSeparator(FormatFloat(digits, value));
    case TFormatOption::Hexadecimal:
        return FormatHexadecimal(digits, value);
    case TFormatOption::Binary:
        return FormatBinaryDigits(digits, value);
    default:   // NoZero only modifies Fixed
        return {};
    }
}

AnsiString FormatKindName(TFormatOptions options)
{
    // When several kinds are set, the first of this list names the format.
    static constexpr struct {
        TFormatOption Option;
        const char* Term;
    } names[] = {
        {TFormatOption::Unformatted, "Unformatiert"},
        {TFormatOption::Expo, "Exponentiell"},
        {TFormatOption::Binary, "Binär"_ansi},
        {TFormatOption::Hexadecimal, "Hexadezimal"},
        {TFormatOption::Fixed, "Fest"},
        {TFormatOption::Float, "Fliesskomma"},
    };
    // This list has its own order: with Hexadecimal and Fixed both set the name is that of
    // Hexadecimal, while FormatValue writes Fixed. The "/$String" is added after the translation
    // and is not part of the looked-up term.
    for (const auto& n : names)
        if (options.Contains(n.Option))
            return Translate(n.Term) + (n.Option == TFormatOption::Unformatted ? "/$String" : "");
    return {};
}

// The first character is skipped unread, so an empty or one-character text gives 0. "%0101" builds
// 0, 1, 2, 5. The bits are gathered unsigned, and 32 ones come back as -1.
Integer ParseBinaryText(const AnsiString& text)
{
    std::uint32_t bits = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ')
            continue;
        if (c != '0' && c != '1')
            break;
        bits = (bits << 1) | static_cast<std::uint32_t>(c - '0');
    }
    return static_cast<Integer>(bits);
}

AnsiString FormatBinary(Integer value, Integer bitCount)
{
    bitCount = ClampDigits(bitCount);
    AnsiString text = "%";
    for (Integer i = bitCount - 1; i >= 0; --i) {
        // Shifting a 32-bit value by 32 or more is undefined, so higher places take the sign
        // instead. 5 with 4 places gives "%0101"; with 2 places the upper bits are dropped and
        // "%01" remains.
        const bool bit = i < 32 ? (static_cast<std::uint32_t>(value) >> i) & 1u : value < 0;
        text += bit ? '1' : '0';
    }
    return text;
}

AnsiString TFormat::FormatNumber(double value) const
{
    AnsiString text = FormatValue(Options, Digits, Decimals, value);
    if (PlusSign && TakesPlusSign(Options)) {
        // With NoZero the blanks run up to the number, so the plus replaces the last of them: "
        // 3.14" becomes "  +3.14". If the number already starts at the first place there is no
        // blank to give up and no plus is written.
        if (Options.Contains(TFormatOption::NoZero)) {
            const std::size_t first = text.find_first_not_of(' ');
            if (first != AnsiString::npos && first > 0 && text[first] != '-')
                text[first - 1] = '+';
        } else if (!text.empty() && text[0] == ' ') {
            text[0] = '+';
        }
    }
    return Prefix + text + Suffix;
}

AnsiString TFormat::FormatText(const AnsiString& text) const
{
    // The plus replaces the blank and is not inserted, so the length stays: " 12" becomes "+12",
    // while "12" is left as it is.
    if (PlusSign && TakesPlusSign(Options) && !text.empty() && text[0] == ' ')
        return Prefix + "+" + text.substr(1) + Suffix;
    return Prefix + text + Suffix;
}

// Copies field by field; a field added to TFormat must be added here and, if it is to be stored,
// in WriteData and ReadData at the same position.
void TFormat::Assign(const TFormat& source)
{
    Digits = source.Digits;
    Decimals = source.Decimals;
    Options = source.Options;
    PlusSign = source.PlusSign;
    Prefix = source.Prefix;
    Suffix = source.Suffix;
}

void TFormat::WriteData(TWriter& writer) const
{
    WriteNamedInteger(writer, "FormatVersion", 1);
    writer.WriteInteger(Digits);
    writer.WriteInteger(Decimals);
    // Writes one Boolean per bit number, from Fixed to Unformatted. Renumbering an option or
    // changing FormatOptionCount changes the record, and ReadData would then misread older ones.
    for (int bit = 0; bit < FormatOptionCount; ++bit)
        writer.WriteBoolean(Options.Contains(static_cast<TFormatOption>(bit)));
    writer.WriteBoolean(PlusSign);
    writer.WriteString(Prefix);
    writer.WriteString(Suffix);
}

void TFormat::ReadData(TReader& reader)
{
    reader.ReadInteger();   // record version
    Digits = reader.ReadInteger();
    Decimals = reader.ReadInteger();
    // Collected in an empty set because Include only adds: a new TFormat already holds Float,
    // which would otherwise survive the reading.
    TFormatOptions options;
    for (int bit = 0; bit < FormatOptionCount; ++bit)
        if (reader.ReadBoolean())
            options.Include(static_cast<TFormatOption>(bit));
    Options = options;
    PlusSign = reader.ReadBoolean();
    Prefix = reader.ReadString();
    Suffix = reader.ReadString();
}
