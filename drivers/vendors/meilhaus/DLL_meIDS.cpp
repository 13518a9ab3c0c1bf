/*
 * Binds TMeIds on demand and follows a fresh load with meOpen.
 */
#include "drivers/vendors/meilhaus/DLL_meIDS.h"

bool LoadMeIdsDll()
{
    if (TMeIds::Loaded())
        return true;
    if (!TMeIds::Load())
        return false;
    TMeIds::Call(&TMeIdsExports::meOpen, 0);
    return true;
}
