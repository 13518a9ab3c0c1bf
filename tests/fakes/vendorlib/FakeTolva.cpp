// "TolvaDLL.dll" for tests: every entry logs its call and answers the
// scripted reply (default 1).
#include "drivers/vendors/quorin/DLL_Tolva.h"
#include "fakes/FakeVendorLibrary.h"

#include <cstdint>

ZK_FAKE_VENDOR_EXPORTS(TOLVA_EXPORTS);

// The handle is the scripted reply, 1 unless told.
void* CH341OpenDevice(Cardinal index)
{
    FakeRecord(__func__, index);
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(FakeReply(__func__, std::int64_t(1))));
}
void CH341CloseDevice(Cardinal index) { FakeRecord(__func__, index); }
Integer CH341SetOutput(Cardinal index, Cardinal enable, Cardinal directionOut, Cardinal dataOut)
{
    return FakeAnswer(__func__, 1, index, enable, directionOut, dataOut);
}
