// Bytes of every value that a misbehaving peer sends as garbage, the same
// in every run for the same length and seed.
#pragma once

#include <cstddef>
#include <string>

inline std::string HostileGarbage(std::size_t n, std::size_t seed)
{
    std::string bytes(n, '\0');
    std::size_t state = seed * 2654435761u + 12345;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345;
        c = static_cast<char>(state >> 16);
    }
    return bytes;
}
