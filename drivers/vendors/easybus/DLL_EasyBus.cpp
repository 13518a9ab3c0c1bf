/*
 * Binds the shared bus library on request and reports the result.
 */
#include "drivers/vendors/easybus/DLL_EasyBus.h"

bool LoadEasyBusDll()
{
    return TEasyBus_Dll::Load();
}
