// The segment and status-bit meters: the VC 820/840 format sends the LCD's
// segments themselves (four bits a byte), the VC 830/850 format digit
// characters with status bytes whose bits light the unit and prefix symbols.
// Each has a serial decoder and its USB twin on the same decode.
#pragma once

#include "drivers/instruments/MM_TwinMeter.h"

enum class TSegmentFormat : Byte { VC8x0, VC850 };
const TMeterFormat& SegmentFormat(TSegmentFormat format);

// 2400 8N1; the reading. A frame is 14 bytes ending in E1h or E8h.
class TVC8x0 : public TTwinSerialMeter {
public:
    TVC8x0();
};
class TVC8x0USB : public TTwinUsbMeter {
public:
    TVC8x0USB();
};

// 2400 8O1; the reading and "Overrange".
class TVC850 : public TTwinSerialMeter {
public:
    TVC850();
};
class TVC850USB : public TTwinUsbMeter {
public:
    TVC850USB();
};
