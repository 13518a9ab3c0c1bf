// The engine's classes for the shell's registration table. The engine has
// no families, only classes of their own (jump, text, macro, macro pin).
#pragma once

#include <vector>

struct TClassInfo;

// The classes of this folder that stand for themselves (no family's row).
std::vector<const TClassInfo*> EngineOwnClasses();
