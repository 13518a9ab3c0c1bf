// The seven-segment component: inputs "a" to "g" switch the segments of the
// seven-segment digit on the panel, pushed only when the pattern changed.
// At start and stop the digit goes dark.
#pragma once

#include "engine/BTFront.h"

class T7Segment;

class T7SegmentBT : public TElementBT<T7Segment> {
public:
    using TElementBT::TElementBT;

    Byte LastPattern = 0;    // the pattern last written to the element (bit i = input i)
    Byte ShownPattern = 0;   // the element's pattern last drawn on the symbol

    void Draw(TCanvas& canvas) override;
    void Calculate() override;
    void ResetForStart() override;
    void DrawLiveState(TCanvas& canvas) override;
};

// TBT7Segment.
TRowList SevenSegmentRows();
