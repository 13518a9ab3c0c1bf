// "TVicPort.dll" for tests over the shared register file.
#include "FakePortLibrary.h"
#include "fakes/FakeVendorLibrary.h"
#include "platform/DLL_TVicPort.h"

using namespace FakePort;

ZK_FAKE_VENDOR_EXPORTS(TVICPORT_EXPORTS);

// Opening twice raises Opened twice, so it takes two closes to bring the count back to 0.
int OpenTVicPort()
{
    ++OpenCalls;
    if (FailOpen)
        return 0;
    ++Opened;
    return 1;
}
void CloseTVicPort() { --Opened; }
Byte ReadPort(Word port) { return Registers[port]; }
// port + 1 is computed as int; without the cast back to Word, port 0xFFFF would index 65536, one
// past the array.
Word ReadPortW(Word port) { return Word(Registers[port] | Registers[Word(port + 1)] << 8); }
void WritePort(Word port, Byte value) { Registers[port] = value; }
void WritePortW(Word port, Word value)
{
    Registers[port] = Byte(value);
    Registers[Word(port + 1)] = Byte(value >> 8);
}
