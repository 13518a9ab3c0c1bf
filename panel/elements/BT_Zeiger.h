// The pointer meter component: its input value goes to the meter element
// when it changed. At start and stop the needle goes to the bottom of the
// range, and the first step pushes the real input.
#pragma once

#include "engine/BTFront.h"

class TMeter;

class TZeigerBT : public TElementBT<TMeter> {
public:
    using TElementBT::TElementBT;

    // What the start pushes: below any range, the meter clamps it.
    static constexpr Extended ResetValue = -1e8;

    Extended LastValue = ResetValue;   // the input value last written to the element

    void Draw(TCanvas& canvas) override;
    void Calculate() override;
    void ResetForStart() override;
};

// TBTZeiger.
TRowList ZeigerRows();
