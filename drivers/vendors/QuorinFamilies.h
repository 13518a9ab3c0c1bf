// This library's classes for the shell's registration table: a new device
// family adds its rows function to the list in QuorinFamilies.cpp.
#pragma once

#include <vector>

struct TDeviceRow;

// Every row of the maker's own module families (drivers/vendors/quorin/).
std::vector<const TDeviceRow*> QuorinDeviceRows();
