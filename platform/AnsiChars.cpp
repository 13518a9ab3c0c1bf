/*
 * Walks 8-bit texts one stored character at a time, so counting, cutting, comparing and searching
 * never stop inside a kept letter. AnsiCharBytes sets the step for these loops and AnsiCharCode
 * the value compared. AnsiLeftStr also respects grapheme boundaries, and AnsiMidStr and
 * PutShortBlock cut through it. The record functions and the UTF-8 file functions build on the
 * same stored form. Byte offsets passed in must lie where a character begins.
 */
#include "platform/AnsiChars.h"
#include "platform/AnsiGraphemes.h"
#include "platform/AnsiText.h"
#include "platform/AnsiUtf8.h"

#include <algorithm>


namespace {

// The character's bytes in upper case, for a search without regard to case.
AnsiString UpperChar(std::string_view text, std::size_t at)
{
    return AnsiUpperCase(text.substr(at, AnsiCharBytes(text, at)));
}

// Whether sought stands at text[at] character for character; its end in text.
bool MatchesAt(std::string_view text, std::size_t at, std::string_view sought, bool ignoreCase, std::size_t& end)
{
    // Both texts advance by their own character sizes, because with ignoreCase two equal
    // characters may differ in bytes; end is therefore found by walking, not by adding
    // sought.size().
    std::size_t t = at;
    for (std::size_t s = 0; s < sought.size();) {
        if (t >= text.size())
            return false;
        const std::size_t tb = AnsiCharBytes(text, t);
        const std::size_t sb = AnsiCharBytes(sought, s);
        const std::string_view tc = text.substr(t, tb);
        const std::string_view sc = sought.substr(s, sb);
        // The bytes are compared first, so the two upper-case strings are built only for
        // characters that differ.
        if (tc != sc && (!ignoreCase || UpperChar(text, t) != UpperChar(sought, s)))
            return false;
        t += tb;
        s += sb;
    }
    end = t;
    return true;
}

template <class Change>
AnsiString ChangeAsciiLetters(std::string_view text, Change change)
{
    AnsiString result;
    result.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t n = AnsiCharBytes(text, at);
        // Only single-byte characters reach change; the bytes of a kept letter are copied
        // untouched.
        if (n == 1)
            result.push_back(change(text[at]));
        else
            result.append(text.substr(at, n));
        at += n;
    }
    return result;
}

}   // namespace

std::size_t AnsiCharBytes(std::string_view text, std::size_t at)
{
    if (at >= text.size())
        return 0;
    const TKeptLetter kept = AnsiKeptLetterAt(text, at);
    // Anything that is no kept letter, even a lone mark byte, counts as one byte, so a walk always
    // moves forward.
    return kept ? kept.Bytes : 1;
}

std::size_t AnsiCharCount(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); at += AnsiCharBytes(text, at))
        ++count;
    return count;
}

std::size_t AnsiCharOffset(std::string_view text, std::size_t index)
{
    std::size_t at = 0;
    for (; index > 0 && at < text.size(); --index)
        at += AnsiCharBytes(text, at);
    return at;
}

AnsiString AnsiLeftStr(std::string_view text, std::size_t count, std::size_t bytes)
{
    std::size_t end = 0;
    for (std::size_t shown = 0; shown < count && end < text.size(); ++shown) {
        const std::size_t next = end + AnsiCharBytes(text, end);
        if (next > bytes)
            break;
        end = next;
    }
    // Never an accent cut off its letter or a joined emoji split: the cut
    // moves back to where what the user sees as a character begins.
    if (end < text.size() && text.find(AnsiLetterMark) != std::string_view::npos)
        if (const TAnsiGraphemes seen(text); !seen.BeginsAt(end))
            end = seen.Offset(seen.IndexAt(end) - 1);
    return AnsiString(text.substr(0, end));
}

AnsiString AnsiMidStr(std::string_view text, std::size_t index, std::size_t count)
{
    // An index past the end gives text.size(), for which substr returns an empty view instead of
    // throwing.
    const std::size_t start = AnsiCharOffset(text, index);
    return AnsiLeftStr(text.substr(start), count);
}

char32_t AnsiCharCode(std::string_view text, std::size_t at)
{
    if (at >= text.size())
        return 0;
    const TKeptLetter kept = AnsiKeptLetterAt(text, at);
    // The cast keeps bytes from 0x80 up positive where char is signed; they rank by byte value,
    // not by their Unicode number.
    return kept ? kept.Code : static_cast<unsigned char>(text[at]);
}

int AnsiCompareCodes(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    for (; i < a.size() && j < b.size(); i += AnsiCharBytes(a, i), j += AnsiCharBytes(b, j)) {
        const char32_t ca = AnsiCharCode(a, i);
        const char32_t cb = AnsiCharCode(b, j);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

TAnsiMatch AnsiFindText(std::string_view text, std::string_view sought, std::size_t from, bool ignoreCase)
{
    if (sought.empty())
        return {};
    // Stepping by whole characters keeps a match from starting on a byte inside a kept letter.
    for (std::size_t at = from; at < text.size(); at += AnsiCharBytes(text, at))
        if (std::size_t end = 0; MatchesAt(text, at, sought, ignoreCase, end))
            return {at, end};
    return {};
}

AnsiString AnsiAsciiUpperCase(std::string_view text)
{
    return ChangeAsciiLetters(text, [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
}

AnsiString AnsiAsciiLowerCase(std::string_view text)
{
    return ChangeAsciiLetters(text, [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
}

bool PutShortBlock(Byte* block, std::size_t blockSize, std::string_view text)
{
    // Clearing the whole block also removes an old LongTextMark that GetShortBlock would otherwise
    // find behind a shorter text. blockSize must be 1 to 256, so that room does not wrap and the
    // length fits its byte.
    std::fill(block, block + blockSize, Byte(0));
    const std::size_t room = blockSize - 1;
    const AnsiString shown = AnsiLeftStr(text, room);
    // Example: ten letters of three bytes in a block of 21 take 30 bytes, more than the room of
    // 20. The limit becomes 20 - 5 = 15, so five letters stay in bytes 1 to 15 and the mark fills
    // 16 to 20.
    const bool marked = shown.size() > room && blockSize >= 1 + LongTextMark.size();
    const std::size_t length = AnsiLeftStr(shown, room, marked ? room - LongTextMark.size() : room).size();
    block[0] = static_cast<Byte>(length);
    std::copy_n(shown.data(), length, block + 1);
    if (marked)
        std::copy_n(LongTextMark.data(), LongTextMark.size(), block + 1 + length);
    return marked;
}

AnsiString GetShortBlock(const Byte* block, std::size_t blockSize, bool& follows)
{
    // A length beyond the block is cut to it.
    const std::size_t length = std::min<std::size_t>(block[0], blockSize - 1);
    const auto* bytes = reinterpret_cast<const char*>(block + 1);
    // The size test comes first, so the mark is never looked for beyond the block: with 21 bytes,
    // a length of 15 just leaves room for it, 16 does not.
    follows = 1 + length + LongTextMark.size() <= blockSize &&
              std::string_view(bytes + length, LongTextMark.size()) == LongTextMark;
    return AnsiFromStoredText(std::string_view(bytes, length));
}

bool AnsiHasKeptLetters(std::string_view text)
{
    // Without a mark, find returns npos and the loop does not run. The first mark cannot be the
    // inside of a kept letter, so the walk starts on a character.
    for (std::size_t at = text.find(AnsiLetterMark); at < text.size(); at += AnsiCharBytes(text, at))
        if (const TKeptLetter kept = AnsiKeptLetterAt(text, at); kept && kept.Code != AnsiMarkCode)
            return true;
    return false;
}

std::string AnsiFileText(std::string_view text)
{
    return std::string(Utf8ByteOrderMark) + AnsiToUtf8(text);
}

bool IsUtf8FileText(std::string_view bytes, bool cutEnd)
{
    return bytes.starts_with(Utf8ByteOrderMark) || IsUtf8BeyondAscii(bytes, cutEnd);
}

AnsiString AnsiFromFileText(std::string_view bytes)
{
    // cutEnd stays false here, so bytes must be the whole file, not a piece of one.
    return IsUtf8FileText(bytes) ? AnsiFromUtf8(bytes) : AnsiFromDeviceBytes(bytes);
}

AnsiString AnsiFromUtf8(std::string_view utf8)
{
    if (utf8.starts_with(Utf8ByteOrderMark))
        utf8.remove_prefix(Utf8ByteOrderMark.size());
    // fromUtf8 reports no error for malformed bytes but replaces or drops them, so pieces of a
    // file must be cut between characters.
    return QStringToAnsi(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}
