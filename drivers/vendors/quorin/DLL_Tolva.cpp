/*
 * Passes the load request to TTolva and returns its answer.
 */
#include "drivers/vendors/quorin/DLL_Tolva.h"

bool LoadTolvaDll()
{
    return TTolva::Load();
}
