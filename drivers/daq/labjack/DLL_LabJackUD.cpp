/*
 * Passes the load request to TLabJackUD and returns its result.
 */
#include "drivers/daq/labjack/DLL_LabJackUD.h"

bool LoadLabJackUDDll()
{
    return TLabJackUD::Load();
}
