// This folder's classes for the shell's registration table: the hardware
// component that holds every device is a class of its own; the framework
// holds no device family.
#pragma once

#include <vector>

struct TClassInfo;

// The classes of this folder that stand for themselves (no family's row).
std::vector<const TClassInfo*> HardwareFrameworkOwnClasses();
