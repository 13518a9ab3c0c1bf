// The VC1008: a meter with a HID interface of its own, on the report
// framing of the adapter cables (a row of the HID meters). It answers the
// request 5Ah with a line that ends in 5Ah; a reading is taken over only once it has settled: a new
// decimal-point position waits five more frames, an overload ("L") is shown
// at the fourth frame in a row that carries it.
#pragma once

#include "drivers/instruments/MM_Multimeter.h"

// Off the shared framer: its frames are the lines its HID cable cuts out of the reports.
class TVC1008 : public TMeterDecoder {
public:
    Integer PointPosition = 0;   // of the last taken reading, 0 for none
    Integer SettleCount = 0;
    Integer OverloadCount = 0;

    // The number in bytes 21..26 of the line and the unit in bytes 27..29
    // (counted from 1); a shorter line is dropped, and so is one whose
    // number or unit holds a zero byte or whose number is no number.
    void Decode(TDeviceBytes& frame, TMultimeter& meter) override;
};
