// The M-3890D: a meter with three displays and a HID interface of its own
// (its request and report framing are a row of the HID meters). A frame of
// two 9-byte reports carries the displays as bits: sign, two decimal-point
// bits and two digit bytes per display; the function code (byte 6) gives the
// units.
#pragma once

#include "drivers/instruments/MM_Multimeter.h"

// Off the shared framer: its frames are the lines its HID cable cuts out of the reports.
class TMetexHID : public TMeterDecoder {
public:
    // Channels 1..3 the displays, 4 "Overrange"/"OL".
    void SetChannels(TMultimeter& meter) const override;
    // A frame of 18 bytes or more; it sets HasData.
    void Decode(TDeviceBytes& frame, TMultimeter& meter) override;
};
