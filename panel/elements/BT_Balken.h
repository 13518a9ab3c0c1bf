// The LED bar and light bar components: the input value goes to the bar
// when it changed. At the start of a run the bar empties at once, without
// its fall animation and without a peak, and the first step pushes the real
// input.
#pragma once

#include "engine/BTFront.h"

class TBalken;

class TBalkenBT : public TElementBT<TBalken> {
public:
    using TElementBT::TElementBT;

    // What the start pushes: below any range, the bar clamps it to 0 %.
    static constexpr Extended ResetValue = -1e8;

    Extended LastValue = ResetValue;   // the input value last written to the element

    void Draw(TCanvas& canvas) override;
    void Calculate() override;
    void ResetForStart() override;
};

// TBTLedBar, TBTLeuchtbalken.
TRowList BalkenRows();
