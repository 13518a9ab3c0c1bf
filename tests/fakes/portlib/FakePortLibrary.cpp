// A vendor port library for tests, built once with the exports of each of the
// two libraries the program knows (FAKE_TVicPort, FAKE_KlibDrv): its own
// register file behind the library's entry points, and a few exports of its
// own through which a test plays the card and sees what the program did.
#include <array>
#include <cstdint>

namespace {

std::array<std::uint8_t, 65536> Registers = [] {
    std::array<std::uint8_t, 65536> r;
    r.fill(0xFF);
    return r;
}();
int Opened = 0;        // the library's driver is open (opens minus closes)
int OpenCalls = 0;
bool FailOpen = false;
#if defined(FAKE_KlibDrv)
int Handle = 0;        // what the handle of the library's driver points at
#endif

} // namespace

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

#if defined(FAKE_TVicPort)
int OpenTVicPort()
{
    ++OpenCalls;
    if (FailOpen)
        return 0;
    ++Opened;
    return 1;
}
void CloseTVicPort() { --Opened; }
std::uint8_t ReadPort(std::uint16_t port) { return Registers[port]; }
std::uint16_t ReadPortW(std::uint16_t port)
{
    return std::uint16_t(Registers[port] | Registers[std::uint16_t(port + 1)] << 8);
}
void WritePort(std::uint16_t port, std::uint8_t value) { Registers[port] = value; }
void WritePortW(std::uint16_t port, std::uint16_t value)
{
    Registers[port] = std::uint8_t(value);
    Registers[std::uint16_t(port + 1)] = std::uint8_t(value >> 8);
}
#elif defined(FAKE_KlibDrv)
void* OpenTVicHW32(void* handle, const char*, const char*)
{
    ++OpenCalls;
    if (FailOpen || handle)
        return handle;
    ++Opened;
    return &Handle;
}
void* CloseTVicHW32(void* handle)
{
    if (handle == &Handle)
        --Opened;
    return nullptr;
}
std::uint8_t GetPortByte(void*, std::uint32_t port) { return Registers[port & 0xFFFF]; }
void SetPortByte(void*, std::uint32_t port, std::uint8_t value) { Registers[port & 0xFFFF] = value; }
std::uint16_t GetPortWord(void*, std::uint32_t port)
{
    return std::uint16_t(Registers[port & 0xFFFF] | Registers[(port + 1) & 0xFFFF] << 8);
}
void SetPortWord(void*, std::uint32_t port, std::uint16_t value)
{
    Registers[port & 0xFFFF] = std::uint8_t(value);
    Registers[(port + 1) & 0xFFFF] = std::uint8_t(value >> 8);
}
#endif
}
