// This folder's classes for the shell's registration table: a new family
// adds its rows function to the list in QuorinFamilies.cpp.
#pragma once

#include <vector>

struct TDeviceRow;

// Every row of the maker's own device families.
std::vector<const TDeviceRow*> QuorinDeviceRows();
