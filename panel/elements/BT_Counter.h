// The counter component: falling edges of "|UP" and "|DN" count the counter
// element up and down, "/RST" low holds it at its preset, and the output
// "Z" carries the reading in every step. The reading lives in the element
// and survives Stop.
#pragma once

#include "engine/BTFront.h"

class TCounter;

class TCounterBT : public TElementBT<TCounter> {
public:
    using TElementBT::TElementBT;

    bool PrevUp = false;       // "|UP" in the previous step
    bool PrevDown = false;     // "|DN" in the previous step
    bool PushOutput = false;   // "Z" gets the reading first in the next step
    AnsiString ShownText;      // the element's digits last drawn on the symbol

    void Draw(TCanvas& canvas) override;
    void Calculate() override;
    void ResetForStart() override;
    // Exactly one output, whatever is asked.
    void SetOutputCount(Integer n) override;
    void DrawLiveState(TCanvas& canvas) override;
};

// TBTCounter.
TRowList CounterRows();
