// Bytes written as hex digits in a test ("03 0000 000A"): blanks between
// bytes are for reading only.
#pragma once

#include <string>

inline std::string Hex(const std::string& text)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        while (text[i] == ' ')
            ++i;
        bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    }
    return bytes;
}
