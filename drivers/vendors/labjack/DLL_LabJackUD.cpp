/*
 * Loads and binds the UD library through the vendor library wrapper.
 */
#include "drivers/vendors/labjack/DLL_LabJackUD.h"

bool LoadLabJackUDDll()
{
    return TLabJackUD::Load();
}
