/*
 * Hands the load request to TTolva and returns its result unchanged.
 */
#include "drivers/quorin/DLL_Tolva.h"

bool LoadTolvaDll()
{
    return TTolva::Load();
}
