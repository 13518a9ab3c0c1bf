// This folder's classes for the shell's registration table: a new family
// adds its rows function to the list in ModuleFamilies.cpp.
#pragma once

#include <vector>

struct TDeviceRow;

// Every row of this folder's device families.
std::vector<const TDeviceRow*> ModuleDeviceRows();
