// Decoders of byte-coded frames, whose function and range are byte codes
// rather than characters: the UT70D (asked with the byte 89h; digits in the
// low nibbles, point and prefix by (function, range) code tables) and the
// MS-1280 (asked with "D"; a 9-byte frame with a main and a sub display in
// packed BCD, units by the function code).
#pragma once

#include "drivers/instruments/MM_Multimeter.h"

class TUT70D : public TSerialMultimeter {
public:
    TUT70D();
    // Frames of 12 bytes or more, after a leading E2h.
    void Decode() override;
    // The byte 89h.
    void Request() override;
};

class TMetexMS1280 : public TSerialMultimeter {
public:
    explicit TMetexMS1280(Byte typeCode);
    // Only opens the frame window: a frame is exactly what one window
    // collects, zero bytes included.
    void RxChar(Integer count) override;
    // Exactly 9 bytes decode; more are two answers in one window: the line
    // is purged and the display shows "----" without data.
    void Decode() override;
};
