// The knob and slider components: the operator's setting of a knob or a
// slider on the panel as one analog output, or as eight logic outputs "D7"
// to "D0" of its rounded value (the digital members). They poll the element
// in every step and write only what changed.
#pragma once

#include "engine/BTFront.h"

class TPoti;
class TSlider;

// TBTPoti and TBTSlider: the value as it is.
template <class TElement>
class TAdjustorBT : public TElementBT<TElement> {
public:
    using TElementBT<TElement>::TElementBT;

    // Written at start, a value a knob or slider practically never holds, so
    // the first step writes the output.
    static constexpr Extended ResetValue = 1e-8L;

    Extended LastValue = 0;   // the value last written to the output

    void Draw(TCanvas& canvas) override;
    void Calculate() override;
    void ResetForStart() override { LastValue = ResetValue; }
};

// TBTDPoti and TBTDSlider: the low eight bits of the rounded value, "D7"
// the most significant. The digital knob keeps LastCode from one run to the
// next, so a knob left alone writes nothing in the new run's first step.
template <class TElement>
class TDigitalAdjustorBT : public TElementBT<TElement> {
public:
    using TElementBT<TElement>::TElementBT;

    Integer LastCode = -1;   // the whole number last written to the outputs

    void Draw(TCanvas& canvas) override;
    void Calculate() override;
    void ResetForStart() override;
};

using TPotiBT = TAdjustorBT<TPoti>;
using TSliderBT = TAdjustorBT<TSlider>;
using TDPotiBT = TDigitalAdjustorBT<TPoti>;
using TDSliderBT = TDigitalAdjustorBT<TSlider>;

// TBTDPoti, TBTDSlider, TBTPoti and TBTSlider.
TRowList PotiRows();
