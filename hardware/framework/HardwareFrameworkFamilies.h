// This folder's classes for the shell's registration table: a new device
// family adds its rows function to the list in HardwareFrameworkFamilies.cpp; the
// hardware component that holds every device is a class of its own.
#pragma once

#include <vector>

struct TDeviceRow;
struct TClassInfo;

// Every row of this folder's device families.
std::vector<const TDeviceRow*> HardwareFrameworkDeviceRows();
// The classes of this folder that stand for themselves (no family's row).
std::vector<const TClassInfo*> HardwareFrameworkOwnClasses();
