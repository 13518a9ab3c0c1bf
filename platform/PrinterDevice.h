// The system's printer devices "LPT1" .. "LPT3", written as files: the
// kernel's printer nodes /dev/lp0 .. /dev/lp2. A test points the table at
// files of its own.
#pragma once

#include "platform/DeviceBytes.h"
#include "platform/SysTypes.h"

#include <vector>

// The node of LPT number lpt (1..3); empty for any other number.
AnsiString PrinterDevicePath(Integer lpt);
// Replaces the nodes of LPT1, LPT2, ... in order; an empty list restores
// the kernel's.
void SetPrinterDevicePaths(std::vector<AnsiString> paths);
// Opens the existing node write-only, writes the bytes and closes it. A
// printer that cannot take them at once (offline, no paper) never holds the
// caller: false, as for a node that cannot be opened.
bool WritePrinterDevice(Integer lpt, const TDeviceBytes& bytes);
