// "ETDL.dll" for tests: every entry logs its call and answers the scripted
// status (0 unless told; ETDL_Status 0: no connection yet); the reads fill
// their results from "ReadDigital.data" and "ReadAnalog.value" (a real).
#include "drivers/vendors/etdl/DLL_ETDL.h"
#include "fakes/FakeVendorLibrary.h"

ZK_FAKE_VENDOR_EXPORTS(ETDL_EXPORTS);

Word ETDL_Connect(Cardinal ip)
{
    return FakeAnswer(__func__, Word(0), ip);
}
Word ETDL_Disconnect()
{
    return FakeAnswer(__func__, Word(0));
}
Word ReadDigital(Cardinal ip, Integer zero, Byte module, Cardinal* data)
{
    if (data)
        *data = FakeReply("ReadDigital.data", Cardinal(0));
    return FakeAnswer(__func__, Word(0), ip, zero, module);
}
Word WriteDigital(Cardinal ip, Integer zero, Byte module, Byte data)
{
    return FakeAnswer(__func__, Word(0), ip, zero, module, data);
}
Word ETDL_Status()
{
    return FakeAnswer(__func__, Word(0));
}
Word ReadAnalog(Cardinal ip, Integer zero, Byte type, Byte module, Byte channel, float* value)
{
    if (value)
        *value = float(FakeReplyReal("ReadAnalog.value", 0));
    return FakeAnswer(__func__, Word(0), ip, zero, type, module, channel);
}
