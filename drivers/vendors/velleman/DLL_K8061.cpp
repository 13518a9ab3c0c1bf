/*
 * Binds and frees the K8061 cards' library through its TVendorLibrary instance.
 */
#include "drivers/vendors/velleman/DLL_K8061.h"

bool LoadK8061Dll()
{
    return TK8061Lib::Load();
}

void FreeK8061Dll()
{
    TK8061Lib::Release();
}
