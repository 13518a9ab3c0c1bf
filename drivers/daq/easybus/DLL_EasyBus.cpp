/*
 * Passes the load request to TEasyBus_Dll and returns its result.
 */
#include "drivers/daq/easybus/DLL_EasyBus.h"

bool LoadEasyBusDll()
{
    return TEasyBus_Dll::Load();
}
