// The digit-and-range meters: the display comes as digit characters plus a
// function byte, a range byte and status flags (VC 920/940/960, UT803 and
// UT803-V2, UT61E, VC 870). Function and range pick the decimal point, the
// unit and its prefix from each format's table; one assembly makes the
// number text, the value and the display text. Each format is a row that
// makes the decoder of both transports.
#pragma once

#include "drivers/instruments/MM_TwinMeter.h"

// 2400 8N1; the reading.
extern const TMeterFormat VC9x0Format;
// 19200 7O1; the reading and "Overrange".
extern const TMeterFormat UT803Format;
// As the UT803 without parity.
extern const TMeterFormat UT803IIFormat;
// 19200 7O1; the reading and "Overrange". A stream of 14-byte blocks ending
// in CR LF: the receive event keeps what the last decode left, the decode
// reads every whole block by its end. The meter's optical link draws its
// power from DTR and RTS.
extern const TMeterFormat UT61EFormat;
// 9600 8N1; the main display, the second display and "Overrange". A frame is
// read only once function, range and second display have stayed the same.
extern const TMeterFormat VC870Format;
