// The M-3890D: a meter with three displays and a HID interface of its own.
// Every poll asks with the output report 00 41 41; the meter answers with
// two 9-byte reports, the second ending in FAh, that carry the displays as
// bits: sign, two decimal-point bits and two digit bytes per display, the
// function code (byte 6) gives the units.
#pragma once

#include "drivers/instruments/MM_HIDMultimeter.h"

class TMetexHID : public THIDMultimeter {
public:
    // Channels 1..3 the displays, 4 "Overrange"/"OL".
    TMetexHID();

    // The request; a request that cannot be written clears the values (the
    // meter keeps its last values while it merely stays silent).
    void PollRequest() override;
    // One report per poll.
    void ReadReports() override;
    void Decode() override;
};
