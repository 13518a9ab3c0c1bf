// The Meilhaus card libraries for tests: each entry logs its call and answers
// 0; a card's registers live in the fake, so what a card library was told to
// write is what it reads back (the relay word, a port, a counter), unless the
// test scripted a reply for the reading entry (an input that changed, a
// relay switched by another program).
#pragma once

#include "fakes/FakeVendorLibrary.h"

#include <cstdint>
#include <map>
#include <string>

namespace FakeMeilhaus {

// The register of a key ("<card>.<port>" and so on), 0 until written.
inline std::int64_t& Register(const std::string& key)
{
    static std::map<std::string, std::int64_t> registers;
    return registers[key];
}

inline std::string Key(std::uint32_t a, std::uint32_t b = 0)
{
    return std::to_string(a) + "." + std::to_string(b);
}

// A reading entry: the next scripted reply for it, else the register.
template <class T>
void Read(const char* name, T* out, const std::string& key)
{
    if (out)
        *out = static_cast<T>(FakeReply(name, Register(key)));
}

} // namespace FakeMeilhaus
