#include "platform/AnsiText.h"
#include "platform/AnsiNames.h"

#include <algorithm>
#include <array>

namespace {

// Unicode of the bytes 0x80..0x9F; the undefined ones keep their own number.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t ToUnicode(Byte b)
{
    return (b >= 0x80 && b <= 0x9F) ? HighControls[b - 0x80] : char16_t(b);
}

// The byte of a UTF-16 unit, or -1 when Windows-1252 has no such character.
int FromUnicode(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (std::size_t i = 0; i < HighControls.size(); ++i)
        if (HighControls[i] == u)
            return int(0x80 + i);
    return -1;
}

struct CaseTables {
    std::array<Byte, 256> Upper{};
    std::array<Byte, 256> Lower{};
};

constexpr CaseTables MakeCaseTables()
{
    CaseTables t;
    for (int i = 0; i < 256; ++i) {
        t.Upper[i] = Byte(i);
        t.Lower[i] = Byte(i);
    }
    auto pair = [&t](int upper, int lower) {
        t.Upper[lower] = Byte(upper);
        t.Lower[upper] = Byte(lower);
    };
    for (int c = 'A'; c <= 'Z'; ++c)
        pair(c, c + 32);
    for (int c = 0xC0; c <= 0xDE; ++c)
        if (c != 0xD7)   // multiplication sign, and 0xF7 the division sign
            pair(c, c + 32);
    pair(0x8A, 0x9A);   // Š š
    pair(0x8C, 0x9C);   // Œ œ
    pair(0x8E, 0x9E);   // Ž ž
    pair(0x9F, 0xFF);   // Ÿ ÿ
    return t;
}

constexpr CaseTables Case = MakeCaseTables();

}   // namespace

namespace {

constexpr char LetterMark = '\x81';
constexpr std::size_t LetterDigits = 4;

// The UTF-16 unit kept at text[i] by QStringToAnsi, or -1 when there is
// none: only a unit the code page cannot hold is written so, in upper-case
// digits, and any other byte after the mark is the mark's own character, so
// every byte string comes back from Qt as it went.
int KeptLetterAt(std::string_view text, std::size_t i)
{
    if (i >= text.size() || text[i] != LetterMark || i + LetterDigits >= text.size())
        return -1;
    int unit = 0;
    for (std::size_t k = 1; k <= LetterDigits; ++k) {
        const char c = text[i + k];
        const int digit = (c >= 'a' && c <= 'f') ? -1 : AnsiHexDigit(c);
        if (digit < 0)
            return -1;
        unit = unit << 4 | digit;
    }
    return FromUnicode(char16_t(unit)) < 0 ? unit : -1;
}

void AppendName(AnsiString& result, char16_t unit)
{
    static const char digits[] = "0123456789ABCDEF";
    const int b = FromUnicode(unit);
    if (b >= 0) {
        result.push_back(char(b));
        return;
    }
    result.push_back(LetterMark);
    for (int shift = 12; shift >= 0; shift -= 4)
        result.push_back(digits[(unit >> shift) & 0xF]);
}

// The case change of each byte, and of each kept letter by its own rules.
template <class Byte_, class Letter>
AnsiString ChangeCase(std::string_view text, Byte_ byteCase, Letter letterCase)
{
    AnsiString result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int unit = KeptLetterAt(text, i);
        if (unit < 0) {
            result.push_back(byteCase(text[i]));
            continue;
        }
        AppendName(result, letterCase(QChar(char16_t(unit))).unicode());
        i += LetterDigits;
    }
    return result;
}

}   // namespace

AnsiString QStringToAnsi(const QString& text)
{
    AnsiString result;
    result.reserve(std::size_t(text.size()));
    for (const QChar c : text)
        AppendName(result, c.unicode());
    return result;
}

QString AnsiToQString(std::string_view text)
{
    QString result;
    result.reserve(qsizetype(text.size()));
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int unit = KeptLetterAt(text, i);
        if (unit < 0) {
            result.append(QChar(ToUnicode(Byte(text[i]))));
            continue;
        }
        result.append(QChar(char16_t(unit)));
        i += LetterDigits;
    }
    return result;
}

char AnsiUpperChar(char c)
{
    return char(Case.Upper[Byte(c)]);
}

char AnsiLowerChar(char c)
{
    return char(Case.Lower[Byte(c)]);
}

AnsiString AnsiUpperCase(std::string_view text)
{
    return ChangeCase(text, AnsiUpperChar, [](QChar c) { return c.toUpper(); });
}

AnsiString AnsiLowerCase(std::string_view text)
{
    return ChangeCase(text, AnsiLowerChar, [](QChar c) { return c.toLower(); });
}

int AnsiCompareText(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int ca = Case.Lower[Byte(a[i])];
        const int cb = Case.Lower[Byte(b[i])];
        if (ca != cb)
            return ca - cb;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool AnsiSameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && AnsiCompareText(a, b) == 0;
}

int AnsiHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

namespace {

// The bytes and the code point of the character at text[i] as the user sees
// it: one byte, one kept letter, or the two kept halves of a character beyond
// the 16-bit plane.
struct TShownCharacter {
    std::size_t Bytes;
    char32_t CodePoint;
};

TShownCharacter ShownCharacterAt(std::string_view text, std::size_t i)
{
    const int unit = KeptLetterAt(text, i);
    if (unit < 0)
        return {1, ToUnicode(Byte(text[i]))};
    const std::size_t kept = LetterDigits + 1;
    const int low = KeptLetterAt(text, i + kept);
    if (QChar::isHighSurrogate(char16_t(unit)) && low >= 0 && QChar::isLowSurrogate(char16_t(low)))
        return {2 * kept, QChar::surrogateToUcs4(char16_t(unit), char16_t(low))};
    return {kept, char32_t(unit)};
}

}   // namespace

AnsiString AnsiLeftStr(std::string_view text, std::size_t count, std::size_t bytes)
{
    std::size_t end = 0;
    for (std::size_t shown = 0; shown < count && end < text.size(); ++shown) {
        const std::size_t next = end + ShownCharacterAt(text, end).Bytes;
        if (next > bytes)
            break;
        end = next;
    }
    return AnsiString(text.substr(0, end));
}

AnsiString HtmlCharacterReferences(std::string_view text)
{
    AnsiString result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const TShownCharacter c = ShownCharacterAt(text, i);
        if (c.Bytes == 1)
            result.push_back(text[i]);
        else
            result += "&#" + std::to_string(std::uint32_t(c.CodePoint)) + ";";
        i += c.Bytes;
    }
    return result;
}
