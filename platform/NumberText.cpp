#include "platform/NumberText.h"

#include "platform/AnsiText.h"
#include "platform/AnsiUtf8.h"
#include "platform/TextLanguage.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace {

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

constexpr char EnDash = '\x96';

// A sign that separates groups of three digits in the scripts that write it:
// the Arabic thousands separator and the full-width comma of East Asian
// texts (where the full-width point is the decimal one).
bool IsGroupSign(char32_t c) { return c == 0x066C || c == 0xFF0C; }

// The ASCII sign a character of another script shows in a number; 0 for a
// character that is dropped (direction marks), -1 for one that is no sign.
int AsciiSignOf(char32_t c)
{
    if (QChar::isDigit(c))
        return '0' + QChar::digitValue(c);
    switch (c) {
    case 0x066B:                   // Arabic decimal separator
    case 0xFF0E: return '.';       // full-width full stop
    case 0x2212:                   // minus sign
    case 0xFF0D:                   // full-width hyphen-minus
    // The dashes a keyboard, an input method or a word processor's
    // correction puts where a minus is meant: before a number they show a
    // minus, and a reader that skipped them would give the number's opposite.
    case 0x2010:                   // hyphen
    case 0x2011:                   // non-breaking hyphen
    case 0x2012:                   // figure dash
    case 0x2013:                   // en dash (kept as 0x96 in Windows-1252 texts)
    case 0xFE63:                   // small hyphen-minus
    case 0x207B:                   // superscript minus
    case 0x208B:                   // subscript minus
    case 0x2796: return '-';       // heavy minus sign
    case 0xFF0B: return '+';       // full-width plus sign
    case 0x202F:                   // narrow no-break space
    // The spaces typeset numbers put between digit groups.
    case 0x2009:                   // thin space
    case 0x2007: return 0xA0;      // figure space
    case 0x061C:                   // Arabic letter mark
    case 0x200E:                   // left-to-right mark
    case 0x200F:                   // right-to-left mark
    // The embeddings and isolates a right-to-left text puts around a number
    // copied from a web page or a document.
    case 0x202A: case 0x202B: case 0x202C: case 0x202D: case 0x202E:
    case 0x2066: case 0x2067: case 0x2068: case 0x2069: return 0;
    default: return -1;
    }
}

// A digit of any script ends before or begins after a group sign.
bool TouchesDigit(const AnsiString& before, std::string_view after)
{
    if (!before.empty() && IsAsciiDigit(before.back()))
        return true;
    if (after.empty())
        return false;
    const TKeptLetter kept = AnsiKeptLetterAt(after, 0);
    return kept ? QChar::isDigit(kept.Code) : IsAsciiDigit(after[0]);
}

// The text with every sign of another script as its ASCII sign. A group
// sign is shown as ",", or, for a reader (groups given), left out with its
// place noted where it touches a digit; elsewhere it is no part of a number.
AnsiString AsciiSigns(std::string_view text, std::vector<std::size_t>* groups)
{
    AnsiString plain;
    plain.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const TKeptLetter kept = AnsiKeptLetterAt(text, at);
        if (!kept) {
            // The en dash is a Windows-1252 character of its own.
            plain.push_back(text[at] == EnDash ? '-' : text[at]);
            ++at;
            continue;
        }
        const int sign = AsciiSignOf(kept.Code);
        if (IsGroupSign(kept.Code) && !groups)
            plain.push_back(',');
        else if (IsGroupSign(kept.Code) && TouchesDigit(plain, text.substr(at + kept.Bytes)))
            groups->push_back(plain.size());
        else if (sign > 0)
            plain.push_back(static_cast<char>(sign));
        else if (sign < 0)
            plain.append(text.substr(at, kept.Bytes));
        at += kept.Bytes;
    }
    return plain;
}

// Every group sign (at its place in plain, signs left out) stands between
// groups of three digits: after the first group of one to three digits of
// the number's whole part, or after the previous group, and before three
// digits that no further digit follows.
bool GroupsOfThree(const AnsiString& plain, const std::vector<std::size_t>& groups)
{
    for (std::size_t k = 0; k < groups.size(); ++k) {
        const std::size_t at = groups[k];
        const std::size_t next = k + 1 < groups.size() ? groups[k + 1] : plain.size();
        std::size_t after = at;
        while (after < next && IsAsciiDigit(plain[after]))
            ++after;
        if (after - at != 3)
            return false;
        const std::size_t previous = k > 0 ? groups[k - 1] : 0;
        std::size_t before = at;
        while (before > previous && IsAsciiDigit(plain[before - 1]))
            --before;
        if (k > 0 && before == previous && previous + 3 == at)
            continue;   // the previous group, already checked
        if (at - before < 1 || at - before > 3)
            return false;
        // After a decimal separator the digits are the fraction, after an
        // "E" (and its sign) the exponent: neither has groups.
        const char lead = before > 0 ? plain[before - 1] : '\0';
        const bool afterSign = (lead == '+' || lead == '-') && before > 1;
        const char ahead = afterSign ? plain[before - 2] : lead;
        if (lead == '.' || lead == ',' || ahead == 'E' || ahead == 'e')
            return false;
    }
    return true;
}

} // namespace

std::optional<AnsiString> AnsiAsciiDigits(std::string_view text)
{
    std::vector<std::size_t> groups;
    AnsiString plain = AsciiSigns(text, &groups);
    if (!GroupsOfThree(plain, groups))
        return std::nullopt;
    return plain;
}

namespace {

// The fewest significant digits the program shows a number with in a field
// a user edits (the Modbus request list's values; the sheets, the
// correction table and the pin dialogs show 15).
constexpr int FewestShownDigits = 6;

// Whether a number text (plain: ASCII, "." as its point, "e" before its
// exponent) beyond the largest double is that double as a text of its
// significant digits shows it: the largest double rounded to as many
// digits, of which there are at least FewestShownDigits. "1.8e308" and
// "1e400" are no such texts.
bool ShowsLargestDouble(const AnsiString& plain, Extended value)
{
    int digits = 0;
    bool leading = true;
    for (const char c : plain) {
        if (c == 'e')
            break;
        if (!IsAsciiDigit(c) || (leading && c == '0'))
            continue;
        leading = false;
        ++digits;
    }
    if (digits < FewestShownDigits || digits > std::numeric_limits<double>::max_digits10)
        return false;
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, std::numeric_limits<double>::max(),
                                   std::chars_format::scientific, digits - 1).ptr;
    Extended shown = 0;
    std::from_chars(text, end, shown);
    return std::fabs(value) == shown;
}

// The locale's group separator where it is "," or ".", which every reader
// also takes for the decimal separator; 0 for any other.
char AmbiguousGroupSign()
{
    const QString group = QLocale().groupSeparator();
    return group == QLatin1String(",") ? ',' : group == QLatin1String(".") ? '.' : '\0';
}

// ambiguous: the separator that, standing after one to three digits (not
// beginning with 0) and before three, could group them as well ("1,000" in
// English, "1.000" in German); 0 for none.
std::optional<Extended> ReadAsciiTypedNumber(const AnsiString& text, char ambiguous)
{
    // Group separators of the locales' number texts as the 8-bit text holds
    // them: blank, no-break space, apostrophe and right single quote.
    const auto isGroup = [](char c) { return std::string_view(" \xA0'\x92").find(c) != std::string_view::npos; };
    const auto isBlank = [](char c) { return c == ' ' || c == '\xA0'; };
    // Around the number, the tabs and line breaks a cell copied from a
    // spreadsheet brings along are blanks too.
    const auto isAround = [&isBlank](char c) { return isBlank(c) || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t begin = 0, end = text.size();
    while (begin < end && isAround(text[begin]))
        ++begin;
    while (end > begin && isAround(text[end - 1]))
        --end;
    AnsiString plain;
    std::size_t i = begin;
    if (i < end && (text[i] == '+' || text[i] == '-'))
        plain += text[i++] == '-' ? "-" : "";
    // Groups stand as locales write them: a first group of one to three
    // digits, then groups of three, each after one group sign ("1 2" and
    // "12 34" are no numbers, whatever a reader that dropped the signs saw).
    bool digits = false;
    std::size_t run = 0;   // digits since the start or the last group sign
    bool grouped = false;
    // One number has one kind of group sign: "1 234'567" is no number.
    bool blankGroups = false;
    for (; i < end; ++i) {
        if (IsAsciiDigit(text[i])) {
            plain += text[i];
            digits = true;
            ++run;
        } else if (digits && isGroup(text[i]) && i + 1 < end && IsAsciiDigit(text[i + 1])) {
            if (run > 3 || (grouped && run != 3) || (grouped && isBlank(text[i]) != blankGroups))
                return std::nullopt;
            grouped = true;
            blankGroups = isBlank(text[i]);
            run = 0;
        } else {
            break;
        }
    }
    if (grouped && run != 3)
        return std::nullopt;
    if (i < end && (text[i] == '.' || text[i] == ',')) {
        const char separator = text[i];
        const std::size_t whole = run;
        const bool wholeFromZero = whole > 0 && text[i - whole] == '0';
        std::size_t fraction = 0;
        plain += '.';
        for (++i; i < end && IsAsciiDigit(text[i]); ++i) {
            plain += text[i];
            digits = true;
            ++fraction;
        }
        if (separator == ambiguous && !grouped && whole >= 1 && whole <= 3 && !wholeFromZero && fraction == 3)
            return std::nullopt;
    }
    if (!digits)
        return std::nullopt;
    if (i < end && (text[i] == 'E' || text[i] == 'e')) {
        plain += 'e';
        ++i;
        if (i < end && (text[i] == '+' || text[i] == '-'))
            plain += text[i++];
        if (i == end || !IsAsciiDigit(text[i]))
            return std::nullopt;
        while (i < end && IsAsciiDigit(text[i]))
            plain += text[i++];
    }
    if (i != end)
        return std::nullopt;
    Extended value = 0;
    const auto [ptr, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (error != std::errc() || ptr != plain.data() + plain.size())
        return std::nullopt;
    // Beyond what a double holds (a double rounds it to an infinity, above
    // about 1.8e308, or to 0, below about 2.5e-324) most fields and the
    // panel's inputs would take an infinity or 0: no field takes it. A text
    // a double rounds to its largest or smallest value ("4.9e-324", as
    // "%.2g" writes the smallest) is that value, and so is the largest as
    // the program shows it, rounded up past it ("1.79769313486232E308").
    const double held = static_cast<double>(value);
    if (std::isinf(held) && ShowsLargestDouble(plain, value))
        return std::copysign(static_cast<Extended>(std::numeric_limits<double>::max()), value);
    if (std::isinf(held) || (value != 0 && held == 0))
        return std::nullopt;
    return value;
}

}   // namespace

std::optional<Extended> ReadTypedNumber(const AnsiString& text)
{
    const auto ascii = AnsiAsciiDigits(text);
    if (!ascii)
        return std::nullopt;
    // Only the ASCII sign is the locale's group sign: the Arabic decimal
    // separator and the full-width point, which read as ".", group nothing.
    const char group = AmbiguousGroupSign();
    return ReadAsciiTypedNumber(*ascii, group != '\0' && text.find(group) != AnsiString::npos ? group : '\0');
}

std::optional<Int64> ReadTypedWhole(const AnsiString& text, Int64 min, Int64 max)
{
    const auto number = ReadTypedNumber(text);
    if (!number || *number != std::trunc(*number) || *number < static_cast<Extended>(min)
        || *number > static_cast<Extended>(max))
        return std::nullopt;
    return static_cast<Int64>(*number);
}

std::optional<std::uint64_t> ReadTypedDigits(const AnsiString& text, int base)
{
    // Other scripts write no "A" to "F": a digit of theirs among hexadecimal
    // digits is none.
    const auto ascii = base == 16 ? std::optional<AnsiString>(text) : AnsiAsciiDigits(text);
    if (!ascii || ascii->empty())
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(ascii->data(), ascii->data() + ascii->size(), value, base);
    if (error != std::errc() || end != ascii->data() + ascii->size())
        return std::nullopt;
    return value;
}

AnsiString AsciiDigitsText(const QString& text)
{
    return AsciiSigns(QStringToAnsi(text), nullptr);
}

namespace {

// What joins the zone to the time, and the brackets it stands in.
bool IsZoneJoint(QChar c)
{
    return c.isSpace() || c == u',' || c == u'(' || c == u'[' || c == u'\uFF08' || c == u'\uFF3B';
}

bool IsZoneClose(QChar c)
{
    return c == u')' || c == u']' || c == u'\uFF09' || c == u'\uFF3D';
}

} // namespace

QString LongTimeFormatWithoutZone(const QLocale& locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || (c != u't' && c != u'B')) {
            result += c;
            continue;
        }
        if (c == u'B') {
            while (i + 1 < format.size() && format[i + 1] == u'B')
                ++i;
            result += QLatin1String("AP");
            continue;
        }
        // Quoted text ends with its quote, which is no joint: only the
        // format's own brackets and separators go.
        while (!result.isEmpty() && IsZoneJoint(result.back()))
            result.chop(1);
        while (i + 1 < format.size() && (IsZoneClose(format[i + 1]) || (result.isEmpty() && IsZoneJoint(format[i + 1]))))
            ++i;
    }
    return result.simplified();
}

AnsiString RefusedNumberText(const AnsiString& typed)
{
    return PlatformText<AnsiString>("\"" + typed + "\" ist keine g\xFCltige Zahl. Der Wert bleibt unver\xE4ndert.",
                                    "\"" + typed + "\" is not a valid number. The value stays as it was.",
                                    "\"" + typed + "\" n'est pas un nombre valide. La valeur reste inchang\xE9" "e.");
}

AnsiString FixedPointText(double value, int decimals)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char text[400];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, std::clamp(decimals, 0, 30)).ptr;
    return AnsiString(text, end);
}
