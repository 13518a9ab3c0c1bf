// The pen plotter component: every step it hands its element the pen
// position, the ranges (ten divisions of RX and RY each side of the centre,
// shifted by minus OX and OY), pen state, colour, width, fade amount and
// marker, and lets it plot; a falling edge on |RST clears the drawing. Every
// slow tick fades the drawing.
#pragma once

#include "engine/BTFront.h"
#include "panel/instruments/FP_Stiftplotter.h"

class TBTStiftplotter : public TElementBT<TStiftplotter> {
public:
    explicit TBTStiftplotter(const TComponentRow& row);

    bool LastRst = true;

    // round(v / 5 x 255) limited to 0..limit (0 V none, 5 V full).
    static Byte ByteOfVolts(Extended v, Integer limit);

    void Draw(TCanvas& canvas) override;
    void TimerTick() override;
    void Calculate() override;
    void ResetForStart() override;
};

// TBTStiftplotter.
TRowList StiftplotterRows();
