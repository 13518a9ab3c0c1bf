/*
 * Defines the register file and open counters behind the fake port entry points, with C exports
 * through which a test presets ports, reads them back and makes opening fail.
 */
#include "FakePortLibrary.h"

namespace FakePort {

// Filled at start-up so that an unwritten port reads 0xFF, as after FakePortLibrary_Reset.
std::array<std::uint8_t, 65536> Registers = [] {
    std::array<std::uint8_t, 65536> r;
    r.fill(0xFF);
    return r;
}();
int Opened = 0;
int OpenCalls = 0;
bool FailOpen = false;

} // namespace FakePort

using namespace FakePort;

extern "C" {

void FakePortLibrary_Poke(std::uint16_t port, std::uint8_t value) { Registers[port] = value; }
std::uint8_t FakePortLibrary_Peek(std::uint16_t port) { return Registers[port]; }
int FakePortLibrary_Opened() { return Opened; }
int FakePortLibrary_OpenCalls() { return OpenCalls; }
void FakePortLibrary_FailOpen(int fail) { FailOpen = fail != 0; }
void FakePortLibrary_Reset()
{
    Registers.fill(0xFF);
    Opened = OpenCalls = 0;
    FailOpen = false;
}
}
