/*
 * Binds the K8000 card's library by delegating to its TVendorLibrary instance.
 */
#include "drivers/vendors/velleman/DLL_K8D.h"

bool LoadK8DDll()
{
    return TK8D::Load();
}
