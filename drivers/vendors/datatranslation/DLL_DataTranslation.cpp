/*
 * Passes the load request on to the one binding of the library.
 */
#include "drivers/vendors/datatranslation/DLL_DataTranslation.h"

bool LoadOldaApiDll()
{
    return TOldaApi::Load();
}
