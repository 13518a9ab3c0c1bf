/*
 * Converts between the program's 8-bit texts, UTF-8 and single device bytes, and tests whether
 * bytes are UTF-8. One strict decoder, Utf8At, serves both the reader of kept letters and the
 * scanner; only the former lets it accept surrogates. Writers go through AnsiAppendChar, which
 * picks a code-page byte or a marked letter by the same test the reader uses to refuse a letter,
 * so the two must change together. The conversions walk a text letter by letter, stepping over a
 * kept letter as a whole, while TUtf8Scan carries an unfinished character from one Feed to the
 * next.
 */
#include "platform/AnsiUtf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

// Unicode of the bytes 0x80..0x9F; the undefined ones keep their own number.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Checks nothing: a surrogate is written as three bytes like its neighbours, which kept letters
// rely on. U+011B gives 0xC0 | 4 and 0x80 | 0x1B, so C4 9B.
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

bool IsSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// With Bytes 0, Needed tells two failures apart: not 0 means the text ended inside a sequence
// valid so far, 0 means no further byte can make it one.
struct TUtf8Char {
    char32_t Code = 0;
    std::size_t Bytes = 0;   // 0: no whole, shortest sequence here
    std::size_t Needed = 0;  // the bytes its first byte announces (0: no first byte)
};

// The multi-byte character at text[i], shortest form only; surrogates only
// where allowed.
TUtf8Char Utf8At(std::string_view text, std::size_t i, bool surrogates)
{
    // A mark as the last byte of a text makes AnsiKeptLetterAt ask for the position just past the
    // end.
    if (i >= text.size())
        return {};
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char lead = b(0);
    std::size_t n = 0;
    char32_t code = 0;
    unsigned char low = 0x80, high = 0xBF;   // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        code = lead & 0x0F;
        // The narrowed second byte keeps out what the bit pattern alone would let through: after
        // E0 a code below 0x800, after ED a surrogate, after F0 a code below 0x10000, after F4 one
        // above 0x10FFFF.
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED && !surrogates)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        code = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return {};
    }
    TUtf8Char result{.Needed = n};
    for (std::size_t k = 1; k < n; ++k) {
        // Needed stays set here, so Feed knows to wait for more bytes.
        if (i + k >= text.size())
            return result;
        const unsigned char c = b(k);
        if (k == 1 ? (c < low || c > high) : (c & 0xC0) != 0x80) {
            result.Needed = 0;
            return result;
        }
        code = code << 6 | (c & 0x3F);
    }
    result.Code = code;
    result.Bytes = n;
    return result;
}

// The mark's own character is kept as a letter, so every mark begins one.
bool HeldByCodePage(char32_t c)
{
    // The range test must come before the cast: U+10041 cut to 16 bits would pass for the letter
    // A.
    return c != AnsiMarkCode && c < 0x10000 && AnsiUnicodeByte(char16_t(c)) >= 0;
}

// ---- The form kept before: the mark and four upper-case hex digits.

constexpr std::size_t OldDigits = 4;

int OldHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int OldKeptUnitAt(std::string_view text, std::size_t i)
{
    // The mark and all four digits must fit, so at least five bytes have to remain from i.
    if (i >= text.size() || text[i] != AnsiLetterMark || i + OldDigits >= text.size())
        return -1;
    int unit = 0;
    for (std::size_t k = 1; k <= OldDigits; ++k) {
        const int digit = OldHexDigit(text[i + k]);
        if (digit < 0)
            return -1;
        unit = unit << 4 | digit;
    }
    // A unit the code page holds is refused, so the mark followed by 0041 is not read as a kept A.
    return AnsiUnicodeByte(char16_t(unit)) < 0 ? unit : -1;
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
    // The undefined bytes are found here under their own number, but U+0080 is not in the table
    // and gives -1.
    for (std::size_t i = 0; i < HighControls.size(); ++i)
        if (HighControls[i] == unit)
            return int(0x80 + i);
    return -1;
}

TKeptLetter AnsiKeptLetterAt(std::string_view text, std::size_t i)
{
    if (i >= text.size() || text[i] != AnsiLetterMark)
        return {};
    const TUtf8Char c = Utf8At(text, i + 1, true);
    // Refusing what the code page holds leaves one form per character: 81 C3 A4 is no kept letter,
    // since ä has its own byte E4.
    if (c.Bytes == 0 || HeldByCodePage(c.Code))
        return {};
    return {c.Code, 1 + c.Bytes};
}

void AnsiAppendChar(std::string& text, char32_t c)
{
    if (HeldByCodePage(c)) {
        text.push_back(char(AnsiUnicodeByte(char16_t(c))));
        return;
    }
    text.push_back(AnsiLetterMark);
    AppendUtf8(text, c);
}

std::string AnsiFromDeviceBytes(std::string_view bytes)
{
    std::string result;
    result.reserve(bytes.size());
    // A byte 0x81 grows to 81 C2 81, so the result can outgrow the reserved size.
    for (const char b : bytes)
        AnsiAppendChar(result, AnsiByteUnicode(static_cast<unsigned char>(b)));
    return result;
}

std::string AnsiToDeviceBytes(std::string_view text, char replacement)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (const TKeptLetter kept = AnsiKeptLetterAt(text, i)) {
            result.push_back(kept.Code == AnsiMarkCode ? AnsiLetterMark : replacement);
            i += kept.Bytes;
        } else {
            result.push_back(text[i++]);
        }
    }
    return result;
}

std::string AnsiFromStoredText(std::string_view text)
{
    if (text.find(AnsiLetterMark) == std::string_view::npos)
        return std::string(text);
    std::string result;
    result.reserve(text.size());
    constexpr std::size_t kept = OldDigits + 1;
    for (std::size_t i = 0; i < text.size();) {
        // Today's form and the old one cannot be confused: the old one has an ASCII digit after
        // the mark, which never begins a multi-byte sequence.
        if (const TKeptLetter letter = AnsiKeptLetterAt(text, i)) {
            result.append(text.substr(i, letter.Bytes));
            i += letter.Bytes;
            continue;
        }
        const int unit = OldKeptUnitAt(text, i);
        if (unit < 0) {
            // A mark that begins neither form becomes the letter U+0081; other bytes come back as
            // themselves.
            AnsiAppendChar(result, AnsiByteUnicode(static_cast<unsigned char>(text[i++])));
            continue;
        }
        // Old halves D83D and DE00 join to 0x10000 + (0x3D << 10) + 0x200 = U+1F600. A high half
        // without its partner is kept alone.
        const int low = unit >= 0xD800 && unit <= 0xDBFF ? OldKeptUnitAt(text, i + kept) : -1;
        if (low >= 0xDC00 && low <= 0xDFFF) {
            AnsiAppendChar(result, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00));
            i += 2 * kept;
        } else {
            AnsiAppendChar(result, char32_t(unit));
            i += kept;
        }
    }
    return result;
}

std::string AnsiToUtf8(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (const TKeptLetter kept = AnsiKeptLetterAt(text, i)) {
            // UTF-8 proper has no surrogates, so a lone half cannot go out as it is kept.
            AppendUtf8(result, IsSurrogate(kept.Code) ? 0xFFFD : kept.Code);
            i += kept.Bytes;
        } else {
            AppendUtf8(result, AnsiByteUnicode(static_cast<unsigned char>(text[i])));
            ++i;
        }
    }
    return result;
}

bool IsUtf8BeyondAscii(std::string_view bytes, bool cutEnd)
{
    TUtf8Scan scan;
    scan.Feed(bytes);
    return scan.IsUtf8BeyondAscii(cutEnd);
}

void TUtf8Scan::Feed(std::string_view bytes)
{
    // Once broken, later pieces cannot mend the result.
    if (broken_)
        return;
    std::size_t i = 0;
    if (heldCount_ != 0) {
        // The character the last piece began, completed from this one.
        char joined[8];
        std::copy_n(held_, heldCount_, joined);
        // Four bytes in all are enough for the longest sequence; an empty or tiny piece may still
        // leave the character open.
        const std::size_t take = std::min(bytes.size(), sizeof held_ - heldCount_);
        std::copy_n(bytes.data(), take, joined + heldCount_);
        const TUtf8Char c = Utf8At(std::string_view(joined, heldCount_ + take), 0, false);
        if (c.Bytes == 0) {
            broken_ = c.Needed == 0 || c.Needed <= heldCount_ + take;
            if (!broken_) {
                std::copy_n(joined, heldCount_ + take, held_);
                heldCount_ += take;
            }
            return;
        }
        beyond_ = true;
        // The held bytes were an unfinished sequence, so c.Bytes exceeds heldCount_. With E2 82
        // held and AC 41 arriving, i becomes 1 and the scan goes on at 41.
        i = c.Bytes - heldCount_;
        heldCount_ = 0;
    }
    constexpr std::uint64_t HighBits = 0x8080808080808080u;
    while (i < bytes.size()) {
        // Eight ASCII bytes at a time: most files are mostly ASCII.
        if (std::uint64_t word; i + sizeof word <= bytes.size()) {
            // Copying avoids an unaligned read, and the mask is the same in either byte order.
            std::memcpy(&word, bytes.data() + i, sizeof word);
            if ((word & HighBits) == 0) {
                i += sizeof word;
                continue;
            }
        }
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const TUtf8Char c = Utf8At(bytes, i, false);
        if (c.Bytes == 0) {
            // Only a sequence cut by the end of the piece is held, at most three bytes.
            if (c.Needed != 0 && i + c.Needed > bytes.size()) {
                heldCount_ = bytes.size() - i;
                std::copy_n(bytes.data() + i, heldCount_, held_);
            } else {
                broken_ = true;
            }
            return;
        }
        beyond_ = true;
        i += c.Bytes;
    }
}
