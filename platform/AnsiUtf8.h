// The code page and the kept letters of the program's 8-bit texts
// (AnsiChars.h) without Qt: the mail transfer, which the TLS mail library
// builds too, sends them as UTF-8, and AnsiText.cpp builds on them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Unicode of a Windows-1252 byte; the five bytes the code page leaves
// undefined keep their own number.
char16_t AnsiByteUnicode(unsigned char b);
// The Windows-1252 byte of a UTF-16 unit, or -1 when the code page has none.
int AnsiUnicodeByte(char16_t unit);

// A character the code page cannot hold is kept as the byte 0x81, which the
// code page leaves undefined, followed by the character's UTF-8 bytes (the
// Czech e with caron, U+011B, is 81 C4 9B; an emoji 81 F0 9F 98 80). Every
// byte after the mark lies above 0x7F, so no reader of bytes takes part of a
// letter for a digit, a sign or a control, and the first byte after the mark
// says how many follow. The byte 0x81 itself, from a device, a file or a
// peer, is the mark's own character U+0081 and kept the same way (81 C2 81):
// every mark of a text begins a character, so no byte that came from outside
// can begin a letter, and an earlier form (the mark and a hexadecimal digit)
// never stands in a text this version keeps.
constexpr char AnsiLetterMark = '\x81';
constexpr char32_t AnsiMarkCode = 0x81;
struct TKeptLetter {
    char32_t Code = 0;
    std::size_t Bytes = 0;   // with the mark; 0: no kept letter here
    explicit operator bool() const { return Bytes != 0; }
};
// The letter kept at text[i]: only the shortest UTF-8 form of a character the
// code page cannot hold is one (the mark's own character and a lone UTF-16
// half included, so any byte and any Qt text survive); a mark followed by
// anything else is a byte of its own.
TKeptLetter AnsiKeptLetterAt(std::string_view text, std::size_t i);
// Appends the character: its code-page byte, or the kept letter.
void AnsiAppendChar(std::string& text, char32_t c);

// Bytes from outside (a device, a peer, a file read as bytes) as a text:
// each byte one character, the byte 0x81 kept as its character.
std::string AnsiFromDeviceBytes(std::string_view bytes);
// The text for a device or field that takes single bytes: every byte a
// character stands for as that byte (U+0081 the byte 0x81 again), each other
// kept letter the one byte replacement.
std::string AnsiToDeviceBytes(std::string_view text, char replacement = '?');

// A text as the earlier versions stored it, in today's form. The versions
// before kept a UTF-16 unit the code page cannot hold as 0x81 and its four
// upper-case hexadecimal digits (a character beyond the 16-bit plane two of
// them), later as today's letters but with a byte 0x81 from outside left as
// it was. Today's texts hold neither form (every mark begins a kept letter),
// so a text of this version passes unchanged: readers of stored projects,
// libraries, macros, settings and record fields pass what they read through it.
std::string AnsiFromStoredText(std::string_view text);

// The text in UTF-8: every byte as its character, every kept letter as
// itself (a lone UTF-16 half as U+FFFD, U+0081 as C2 81).
std::string AnsiToUtf8(std::string_view text);

// Whether bytes are UTF-8 as a whole and hold at least one character beyond
// ASCII; a sequence cut by the end of bytes counts as whole where cutEnd.
bool IsUtf8BeyondAscii(std::string_view bytes, bool cutEnd = false);

// The same for bytes that come in pieces (a file read in chunks, too large
// to hold): a character may be split between two pieces.
class TUtf8Scan {
public:
    void Feed(std::string_view bytes);
    // All bytes so far are UTF-8, the character the last of them begin
    // (CutBytes) still open.
    bool IsUtf8() const { return !broken_; }
    bool HasBeyondAscii() const { return beyond_; }
    std::size_t CutBytes() const { return broken_ ? 0 : heldCount_; }
    // IsUtf8BeyondAscii of all bytes so far.
    bool IsUtf8BeyondAscii(bool cutEnd) const
    {
        return IsUtf8() && (CutBytes() != 0 ? cutEnd : HasBeyondAscii());
    }

private:
    char held_[4] = {};
    std::size_t heldCount_ = 0;
    bool beyond_ = false;
    bool broken_ = false;
};
