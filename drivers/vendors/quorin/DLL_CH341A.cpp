/*
 * Passes the load request to TCH341 and returns its answer.
 */
#include "drivers/vendors/quorin/DLL_CH341A.h"

bool LoadCH341Dll()
{
    return TCH341::Load();
}
