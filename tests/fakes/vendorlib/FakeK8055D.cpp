// "K8055D.dll" for tests: every entry logs its call; the reads answer the
// scripted replies (0 unless told), the two analogue counts under
// "ReadAllAnalog.data1" and "ReadAllAnalog.data2".
#include "drivers/vendors/velleman/DLL_K8055D.h"
#include "fakes/FakeVendorLibrary.h"

ZK_FAKE_VENDOR_EXPORTS(K8055D_EXPORTS);

Integer OpenDevice(Integer cardAddress)
{
    return FakeAnswer(__func__, cardAddress, cardAddress);
}
void CloseDevice() { FakeRecord(__func__); }
void ReadAllAnalog(Integer* data1, Integer* data2)
{
    FakeRecord(__func__);
    if (data1)
        *data1 = FakeReply("ReadAllAnalog.data1", 0);
    if (data2)
        *data2 = FakeReply("ReadAllAnalog.data2", 0);
}
Integer ReadAllDigital()
{
    return FakeAnswer(__func__, 0);
}
void OutputAllAnalog(Integer data1, Integer data2) { FakeRecord(__func__, data1, data2); }
void WriteAllDigital(Integer data) { FakeRecord(__func__, data); }
Integer ReadCounter(Integer counter)
{
    return FakeAnswer(__func__, 0, counter);
}
void ResetCounter(Integer counter) { FakeRecord(__func__, counter); }
void SetCounterDebounceTime(Integer counter, Integer debounceMs) { FakeRecord(__func__, counter, debounceMs); }
