/*
 * Passes the load request to TOldaApi and returns its result.
 */
#include "drivers/daq/datatranslation/DLL_DataTranslation.h"

bool LoadOldaApiDll()
{
    return TOldaApi::Load();
}
