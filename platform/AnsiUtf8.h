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

constexpr char AnsiLetterMark = '\x81';
constexpr std::size_t AnsiLetterDigits = 4;
// The UTF-16 unit kept at text[i], or -1 when there is none: only a unit the
// code page cannot hold is written so, in upper-case digits, and any other
// byte after the mark is the mark's own character.
int AnsiKeptLetterAt(std::string_view text, std::size_t i);

// The text in UTF-8: every byte as its character, every kept letter as
// itself, the two kept halves of a character beyond the 16-bit plane as that
// character (a half without its partner as U+FFFD).
std::string AnsiToUtf8(std::string_view text);
