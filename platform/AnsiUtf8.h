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
// says how many follow.
constexpr char AnsiLetterMark = '\x81';
struct TKeptLetter {
    char32_t Code = 0;
    std::size_t Bytes = 0;   // with the mark; 0: no kept letter here
    explicit operator bool() const { return Bytes != 0; }
};
// The letter kept at text[i]: only the shortest UTF-8 form of a character the
// code page cannot hold is one (a lone UTF-16 half included, so any Qt text
// survives); any other byte after the mark is the mark's own character.
TKeptLetter AnsiKeptLetterAt(std::string_view text, std::size_t i);
// Appends the character: its code-page byte, or the kept letter.
void AnsiAppendChar(std::string& text, char32_t c);

// A text stored before letters were kept this way, where a UTF-16 unit the
// code page cannot hold was 0x81 and its four upper-case hexadecimal digits
// (a character beyond the 16-bit plane two of them): the same text with each
// such letter in today's form. Readers of stored projects, libraries, macros
// and settings pass what they read through it.
std::string AnsiFromStoredText(std::string_view text);

// The text in UTF-8: every byte as its character, every kept letter as
// itself (a lone UTF-16 half as U+FFFD).
std::string AnsiToUtf8(std::string_view text);

// Whether bytes are UTF-8 as a whole and hold at least one character beyond
// ASCII; a sequence cut by the end of bytes counts as whole where cutEnd.
bool IsUtf8BeyondAscii(std::string_view bytes, bool cutEnd = false);
