/*
 * Binds the K8055 board's library by delegating to its TVendorLibrary instance.
 */
#include "drivers/vendors/velleman/DLL_K8055D.h"

bool LoadK8055Dll()
{
    return TK8055D::Load();
}
