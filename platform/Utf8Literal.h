// UTF-8 source literals, marked as such. Sources are UTF-8, the program's
// texts are Windows-1252 (AnsiString): a literal with a non-ASCII character
// must say which it is, "Zähler"_ansi (converted while compiling, see
// engine/AnsiLiteral.h) or "Zähler"_utf8 (kept as UTF-8 for Qt's
// QString::fromUtf8, for exception messages and for tables a consteval
// function converts). A source test refuses a non-ASCII literal without one.
#pragma once

#include <cstddef>
#include <string_view>

namespace Utf8Literal {

// Decodes the UTF-8 character at utf8[at]; advances at past it. Throwing
// inside constant evaluation turns malformed text into a compile error.
consteval char32_t Decode(std::string_view utf8, std::size_t& at)
{
    const auto lead = static_cast<unsigned char>(utf8[at++]);
    if (lead < 0x80)
        return lead;
    std::size_t more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (more == 0 || at + more > utf8.size())
        throw "malformed UTF-8";
    char32_t c = lead & (0x3F >> more);
    for (; more > 0; --more) {
        const auto next = static_cast<unsigned char>(utf8[at++]);
        if ((next & 0xC0) != 0x80)
            throw "malformed UTF-8";
        c = (c << 6) | (next & 0x3F);
    }
    return c;
}

} // namespace Utf8Literal

// "Zähler"_utf8: the literal itself, checked to be well-formed UTF-8.
consteval const char* operator""_utf8(const char* text, std::size_t size)
{
    const std::string_view utf8(text, size);
    for (std::size_t at = 0; at < utf8.size();)
        Utf8Literal::Decode(utf8, at);
    return text;
}
