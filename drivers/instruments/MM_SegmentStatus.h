// The segment and status-bit meters: the VC 820/840 format sends the LCD's
// segments themselves (four bits a byte), the VC 830/850 format digit
// characters with status bytes whose bits light the unit and prefix symbols.
// Each format is a row that makes the decoder of both transports.
#pragma once

#include "drivers/instruments/MM_TwinMeter.h"

// 2400 8N1; the reading. A frame is 14 bytes ending in E1h or E8h.
extern const TMeterFormat VC8x0Format;
// 2400 8O1; the reading and "Overrange".
extern const TMeterFormat VC850Format;
