// This library's classes for the shell's registration table: a new device
// family adds its rows function to the list in DaqFamilies.cpp.
#pragma once

#include <vector>

struct TDeviceRow;

// Every row of the vendor-library device families (cards and boxes that a
// maker's library reaches).
std::vector<const TDeviceRow*> DaqDeviceRows();
