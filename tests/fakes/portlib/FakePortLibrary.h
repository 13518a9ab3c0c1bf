// What the two fake port libraries share: a register file behind their entry
// points and the exports through which a test plays the card and sees what
// the program did.
#pragma once

#include <array>
#include <cstdint>

namespace FakePort {

extern std::array<std::uint8_t, 65536> Registers;
extern int Opened;   // the library's driver is open (opens minus closes)
extern int OpenCalls;
extern bool FailOpen;

} // namespace FakePort
