// Decoders of byte-coded frames, whose function and range are byte codes
// rather than characters: the UT70D (asked with the byte 89h; digits in the
// low nibbles, point and prefix by (function, range) code tables) and the
// MS-1280 (asked with "D"; a 9-byte frame with a main and a sub display in
// packed BCD, units by the function code).
#pragma once

#include "drivers/instruments/MM_Multimeter.h"

// Off the shared framer: nothing but the pause after its reply marks a frame (no length, end or
// field of its own), so its frame is what the base frame window collects after its request.
class TUT70D : public TMeterDecoder {
public:
    void SetChannels(TMultimeter& meter) const override;
    // Frames of 12 bytes or more, after a leading E2h.
    void Decode(TDeviceBytes& frame, TMultimeter& meter) override;
};

// Off the shared framer: its Part makes a frame exactly what one window collects after the
// request (nine bytes, nothing in them marks where a frame begins), zero bytes included.
class TMetexMS1280 : public TMeterDecoder {
public:
    void SetChannels(TMultimeter& meter) const override;
    // Exactly 9 bytes decode; more are two answers in one window: the line
    // is purged and the display shows "----" without data. The frame is
    // emptied either way.
    void Decode(TDeviceBytes& frame, TMultimeter& meter) override;
};

// The lines: 9600 8N1, asked with 89h (UT70D, type 28) and "D" (MS-1280,
// type 23, whose frame is a whole window).
extern const TMeterLineRow UT70DLine;
extern const TMeterLineRow MS1280Line;
