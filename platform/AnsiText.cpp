/*
 * Converts between QString and the program's 8-bit text, changes case and compares without regard
 * to case. Each walk asks AnsiKeptLetterAt first and treats a byte as a code-page character only
 * when no kept letter begins there. Bytes take their case from tables built at compile time, kept
 * letters from Qt in the case changes.
 */
#include "platform/AnsiText.h"
#include "platform/AnsiUtf8.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

struct CaseTables {
    std::array<Byte, 256> Upper{};
    std::array<Byte, 256> Lower{};
};

constexpr CaseTables MakeCaseTables()
{
    CaseTables t;
    // Each byte first maps to itself, so those without a pair stay unchanged, such as 0x83 (ƒ),
    // whose capital the code page lacks.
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

// The case change of each byte, and of each kept letter by its own rules.
template <class Byte_, class Letter>
AnsiString ChangeCase(std::string_view text, Byte_ byteCase, Letter letterCase)
{
    AnsiString result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (const TKeptLetter kept = AnsiKeptLetterAt(text, i)) {
            // The letter is encoded anew rather than overwritten, since its other case may take a
            // different number of bytes.
            AnsiAppendChar(result, letterCase(kept.Code));
            i += kept.Bytes;
        } else {
            result.push_back(byteCase(text[i++]));
        }
    }
    return result;
}

}   // namespace

AnsiString QStringToAnsi(const QString& text)
{
    AnsiString result;
    result.reserve(std::size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A surrogate pair becomes one character: D83D DE00 is stored as U+1F600, not as two
        // letters. The extra step skips the low half.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            AnsiAppendChar(result, QChar::surrogateToUcs4(c, text[i + 1]));
            ++i;
        } else {
            AnsiAppendChar(result, c.unicode());
        }
    }
    return result;
}

QString AnsiToQString(std::string_view text)
{
    QString result;
    result.reserve(qsizetype(text.size()));
    for (std::size_t i = 0; i < text.size();) {
        if (const TKeptLetter kept = AnsiKeptLetterAt(text, i)) {
            // Beyond U+FFFF one kept letter gives two UTF-16 units, so positions in the QString
            // and in the text do not correspond.
            if (QChar::requiresSurrogates(kept.Code)) {
                result.append(QChar(QChar::highSurrogate(kept.Code)));
                result.append(QChar(QChar::lowSurrogate(kept.Code)));
            } else {
                result.append(QChar(char16_t(kept.Code)));
            }
            i += kept.Bytes;
        } else {
            result.append(QChar(AnsiByteUnicode(Byte(text[i++]))));
        }
    }
    return result;
}

char AnsiUpperChar(char c)
{
    // Byte makes the index 0 to 255 where char is signed. Use this only on code-page characters:
    // changing a kept letter's bytes singly would damage it, as lower case turns the C4 of 81 C4
    // 9B into E4.
    return char(Case.Upper[Byte(c)]);
}

char AnsiLowerChar(char c)
{
    return char(Case.Lower[Byte(c)]);
}

AnsiString AnsiUpperCase(std::string_view text)
{
    return ChangeCase(text, AnsiUpperChar, [](char32_t c) { return QChar::toUpper(c); });
}

AnsiString AnsiLowerCase(std::string_view text)
{
    return ChangeCase(text, AnsiLowerChar, [](char32_t c) { return QChar::toLower(c); });
}

namespace {

// A character's place in the order without regard to case: a byte by its
// lower-case value, a kept letter (compared as it is) right after the mark's
// own byte, where it has always sorted.
std::uint32_t CaselessKey(std::string_view text, std::size_t& at)
{
    if (const TKeptLetter kept = AnsiKeptLetterAt(text, at)) {
        at += kept.Bytes;
        // The low 21 bits hold any Unicode number plus one, so no letter reaches the key of byte
        // 0x82. Adding one keeps even the smallest code above a plain 0x81, whose low bits are 0.
        return std::uint32_t(Byte(AnsiLetterMark)) << 21 | (kept.Code + 1);
    }
    return std::uint32_t(Case.Lower[Byte(text[at++])]) << 21;
}

}   // namespace

int AnsiCompareText(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        // Each call moves its own index past the character read, so the loop has no step of its
        // own.
        const std::uint32_t ca = CaselessKey(a, i);
        const std::uint32_t cb = CaselessKey(b, j);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return i < a.size() ? 1 : (j < b.size() ? -1 : 0);
}

bool AnsiSameText(std::string_view a, std::string_view b)
{
    // Equal keys mean characters of equal size, so texts of different length cannot match and are
    // refused without a walk.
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
    // Callers must test for -1 before combining digits.
    return -1;
}
