// This library's classes for the shell's registration table: a new device
// family adds its rows function to the list in VendorFamilies.cpp.
#pragma once

#include <vector>

struct TDeviceRow;

// Every row of the other vendors' device families (drivers/vendors/<maker>/).
std::vector<const TDeviceRow*> VendorDeviceRows();
