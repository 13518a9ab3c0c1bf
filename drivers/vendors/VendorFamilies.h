// This library's classes for the shell's registration table: a new device
// family adds its rows function to the list in VendorFamilies.cpp.
#pragma once

#include <vector>

struct TDeviceRow;

// Every row of the other device families (drivers/vendors/<maker>/ and
// drivers/vendors/common/).
std::vector<const TDeviceRow*> VendorDeviceRows();
// Every row of the devices of no maker on the PC's own ports and lines: the
// LPT port, the port registers, the joysticks and the COM devices.
std::vector<const TDeviceRow*> PcPortDeviceRows();
