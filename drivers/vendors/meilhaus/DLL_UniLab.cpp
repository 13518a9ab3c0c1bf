/*
 * Passes loading and freeing of the library on to TUniLab.
 */
#include "drivers/vendors/meilhaus/DLL_UniLab.h"

bool LoadUniLabDll()
{
    return TUniLab::Load();
}

void FreeUniLabDll()
{
    TUniLab::Release();
}
