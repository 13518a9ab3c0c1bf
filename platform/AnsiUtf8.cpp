#include "platform/AnsiUtf8.h"

#include <array>

namespace {

// Unicode of the bytes 0x80..0x9F; the undefined ones keep their own number.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

int UpperHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void AppendUtf8(std::string& result, char32_t c)
{
    if (c < 0x80) {
        result.push_back(char(c));
    } else if (c < 0x800) {
        result.push_back(char(0xC0 | (c >> 6)));
        result.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        result.push_back(char(0xE0 | (c >> 12)));
        result.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        result.push_back(char(0x80 | (c & 0x3F)));
    } else {
        result.push_back(char(0xF0 | (c >> 18)));
        result.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        result.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        result.push_back(char(0x80 | (c & 0x3F)));
    }
}

bool IsHighSurrogate(int unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(int unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}   // namespace

char16_t AnsiByteUnicode(unsigned char b)
{
    return (b >= 0x80 && b <= 0x9F) ? HighControls[b - 0x80] : char16_t(b);
}

int AnsiUnicodeByte(char16_t unit)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return unit;
    for (std::size_t i = 0; i < HighControls.size(); ++i)
        if (HighControls[i] == unit)
            return int(0x80 + i);
    return -1;
}

int AnsiKeptLetterAt(std::string_view text, std::size_t i)
{
    if (i >= text.size() || text[i] != AnsiLetterMark || i + AnsiLetterDigits >= text.size())
        return -1;
    int unit = 0;
    for (std::size_t k = 1; k <= AnsiLetterDigits; ++k) {
        const int digit = UpperHexDigit(text[i + k]);
        if (digit < 0)
            return -1;
        unit = unit << 4 | digit;
    }
    return AnsiUnicodeByte(char16_t(unit)) < 0 ? unit : -1;
}

std::string AnsiToUtf8(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    constexpr std::size_t kept = AnsiLetterDigits + 1;
    for (std::size_t i = 0; i < text.size();) {
        const int unit = AnsiKeptLetterAt(text, i);
        if (unit < 0) {
            AppendUtf8(result, AnsiByteUnicode(static_cast<unsigned char>(text[i])));
            ++i;
            continue;
        }
        const int low = IsHighSurrogate(unit) ? AnsiKeptLetterAt(text, i + kept) : -1;
        if (IsLowSurrogate(low)) {
            AppendUtf8(result, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00));
            i += 2 * kept;
        } else {
            AppendUtf8(result, IsHighSurrogate(unit) || IsLowSurrogate(unit) ? 0xFFFD : char32_t(unit));
            i += kept;
        }
    }
    return result;
}
