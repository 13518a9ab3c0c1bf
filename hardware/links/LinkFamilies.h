// This folder's classes for the shell's registration table: a new family
// adds its rows function to the list in LinkFamilies.cpp.
#pragma once

#include "engine/ComponentRow.h"

#include <vector>

struct TDeviceRow;

// Every row of this folder's component families.
TRowList LinkComponentRows();
// Every row of this folder's device families.
std::vector<const TDeviceRow*> LinkDeviceRows();
