// "LabJackUD.dll" for tests: every entry logs its call and answers the
// scripted error code (0 unless told). OpenLabJack hands out the scripted
// handle (1 unless told); eGet and GetResult give the real values scripted
// for "eGet.value" and "GetResult.value" (FakeRealReply) and leave the
// variable as it was when none is left, as the library leaves a result it
// does not deliver.
#include "drivers/daq/labjack/DLL_LabJackUD.h"
#include "fakes/FakeVendorLibrary.h"

ZK_FAKE_VENDOR_EXPORTS(LABJACKUD_EXPORTS);

Integer OpenLabJack(Integer deviceType, Integer connectionType, const char* address, Integer firstFound,
                    Integer* handle)
{
    FakeRecord(__func__, deviceType, connectionType, address, firstFound, handle);
    if (handle)
        *handle = FakeReply("OpenLabJack.handle", Integer(1));
    return FakeReply(__func__, 0);
}
Integer eGet(Integer handle, Integer ioType, Integer channel, double* value, Integer x1)
{
    FakeRecord(__func__, handle, ioType, channel, value ? *value : 0.0, x1);
    if (value)
        *value = FakeReplyReal("eGet.value", *value);
    return FakeReply(__func__, 0);
}
Integer ePut(Integer handle, Integer ioType, Integer channel, double value, Integer x1)
{
    return FakeAnswer(__func__, 0, handle, ioType, channel, value, x1);
}
Integer AddRequest(Integer handle, Integer ioType, Integer channel, double value, Integer x1, double userData)
{
    return FakeAnswer(__func__, 0, handle, ioType, channel, value, x1, userData);
}
Integer GoOne(Integer handle)
{
    return FakeAnswer(__func__, 0, handle);
}
Integer GetResult(Integer handle, Integer ioType, Integer channel, double* value)
{
    FakeRecord(__func__, handle, ioType, channel, value);
    if (value)
        *value = FakeReplyReal("GetResult.value", *value);
    return FakeReply(__func__, 0);
}
