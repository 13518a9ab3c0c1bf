// "KlibDrv.dll" for tests over the shared register file.
#include "FakePortLibrary.h"
#include "fakes/FakeVendorLibrary.h"
#include "platform/DLL_KlibDrv.h"

using namespace FakePort;

namespace {

int Handle = 0;   // what the handle of the library's driver points at

} // namespace

ZK_FAKE_VENDOR_EXPORTS(KLIBDRV_EXPORTS);

// OpenCalls counts the attempt even when nothing opens. A handle that is already set comes back
// unchanged, so Opened rises only for a null one.
void* OpenTVicHW32(void* handle, const char*, const char*)
{
    ++OpenCalls;
    if (FailOpen || handle)
        return handle;
    ++Opened;
    return &Handle;
}
// Only the handle OpenTVicHW32 gave out lowers Opened; closing null leaves the count alone.
void* CloseTVicHW32(void* handle)
{
    if (handle == &Handle)
        --Opened;
    return nullptr;
}
Byte GetPortByte(void*, Cardinal port) { return Registers[port & 0xFFFF]; }
void SetPortByte(void*, Cardinal port, Byte value) { Registers[port & 0xFFFF] = value; }
// Low byte first; at port 0xFFFF the high byte comes from port 0.
Word GetPortWord(void*, Cardinal port) { return Word(Registers[port & 0xFFFF] | Registers[(port + 1) & 0xFFFF] << 8); }
void SetPortWord(void*, Cardinal port, Word value)
{
    Registers[port & 0xFFFF] = Byte(value);
    Registers[(port + 1) & 0xFFFF] = Byte(value >> 8);
}
