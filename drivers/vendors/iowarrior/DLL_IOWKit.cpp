#include "drivers/vendors/iowarrior/DLL_IOWKit.h"

namespace {

// The handle the opening load answered; closing it closes every chip.
IOWKIT_HANDLE IowKitFirstDevice = nullptr;

} // namespace

bool LoadIowKitDll()
{
    if (TIOWKit::Loaded())
        return true;
    if (!TIOWKit::Load(&FreeIowKitDll))
        return false;
    IowKitFirstDevice = TIOWKit::Entries().IowKitOpenDevice();
    return true;
}

void FreeIowKitDll()
{
    if (!TIOWKit::Loaded())
        return;
    // Without a chip at the load nothing was opened.
    if (IowKitFirstDevice)
        TIOWKit::Entries().IowKitCloseDevice(IowKitFirstDevice);
    IowKitFirstDevice = nullptr;
    TIOWKit::Release();
}
