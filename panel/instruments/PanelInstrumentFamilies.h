// This folder's classes for the shell's registration table: a new family
// adds its rows function to the list in PanelInstrumentFamilies.cpp.
#pragma once

#include "engine/ComponentRow.h"

// Every row of this folder's component families.
TRowList PanelInstrumentComponentRows();
