// "K8061.dll" for tests: every entry logs its call (an analogue buffer with
// its eight values); ReadAllAnalog fills its buffer from eight scripted
// "ReadAllAnalog" replies (0 unless told).
#include "drivers/vendors/velleman/DLL_K8061.h"
#include "fakes/FakeVendorLibrary.h"

ZK_FAKE_VENDOR_EXPORTS(K8061_EXPORTS);

Integer OpenDevice()
{
    return FakeAnswer(__func__, 0);
}
void CloseDevices() { FakeRecord(__func__); }
void ReadAllAnalog(Integer cardAddress, Integer* buffer)
{
    FakeRecord(__func__, cardAddress);
    for (Integer i = 0; buffer && i < K8061Channels; ++i)
        buffer[i] = FakeReply(__func__, 0);
}
Integer ReadAllDigital(Integer cardAddress)
{
    return FakeAnswer(__func__, 0, cardAddress);
}
void OutputAllAnalog(Integer cardAddress, Integer* b)
{
    FakeRecord(__func__, cardAddress, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]);
}
void OutputAllDigital(Integer cardAddress, Integer mask) { FakeRecord(__func__, cardAddress, mask); }
void OutputPWM(Integer cardAddress, Integer count) { FakeRecord(__func__, cardAddress, count); }
