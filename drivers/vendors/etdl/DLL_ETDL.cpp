/*
 * Passes loading and release on to the shared TEtdl binding.
 */
#include "drivers/vendors/etdl/DLL_ETDL.h"

bool LoadEtdlDll()
{
    return TEtdl::Load();
}

void FreeEtdlDll()
{
    TEtdl::Release();
}
