/*
 * Loads the library on demand and settles which of two names an entry point has: a null entry in
 * the bound table sends the call to the other.
 */
#include "drivers/vendors/fischertechnik/DLL_FtLib.h"

bool LoadFtLibDll()
{
    return TFtLib::Load();
}

std::optional<Cardinal> FtUsbDeviceCount()
{
    if (TFtLib::Entries().GetAnzFtUsbDevice)
        return TFtLib::Call(&TFtLibExports::GetAnzFtUsbDevice);
    return TFtLib::Call(&TFtLibExports::GetNumFtUsbDevice);
}

bool SetFtDistanceSensor(Cardinal handle)
{
    // The distance sensors in mode 1 with tolerance, level and repeat count of each.
    const auto entry = TFtLib::Entries().SetDistanceSensorMode ? &TFtLibExports::SetDistanceSensorMode
                                                               : &TFtLibExports::SetFtDistanceSensorMode;
    // True means the entry point was there; an error code it returns is not looked at.
    return TFtLib::Call(entry, handle, 1u, 20u, 20u, 500u, 500u, 2u, 2u).has_value();
}
