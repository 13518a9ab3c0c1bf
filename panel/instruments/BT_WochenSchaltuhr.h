// The week and the day timer components: at the start they resync their
// element and take its state; once a second (every 20th slow tick) the
// element redraws its clock, checks its switching times, and the output Q
// takes its state. One class, two rows (TBTWochenSchaltuhr and
// TBTTagesSchaltuhr); the element's class makes the difference.
#pragma once

#include "engine/BTFront.h"
#include "panel/instruments/FP_WochenSchaltuhr.h"

// The clocks' symbol: a white face with two bells, a hub and two hands.
void DrawClockSymbol(TCanvas& canvas, Integer cx, Integer cy, TColor colour);

class TBTWochenSchaltuhr : public TElementBT<TWochenSchaltuhr> {
public:
    explicit TBTWochenSchaltuhr(const TComponentRow& row);

    Integer TickCount = 0;

    void Draw(TCanvas& canvas) override;
    void TimerTick() override;
    void Calculate() override {}
    void ResetForStart() override;
};

// TBTWochenSchaltuhr and TBTTagesSchaltuhr.
TRowList WochenSchaltuhrRows();
