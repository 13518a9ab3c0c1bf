// The hex display and hex selector components. The display shows the digit
// E0 + 2 E1 + 4 E2 + 8 E3 on its element, written only when it differs from
// the element's; the selector puts the operator's digit on D3..D0 and as an
// upper-case hexadecimal text on "$", written only when the digit changed.
#pragma once

#include "engine/BTFront.h"

class THexDisplay;
class THexInput;

class THexDisplayBT : public TElementBT<THexDisplay> {
public:
    using TElementBT::TElementBT;

    char ShownCharCache = 0;   // the element's digit last drawn on the symbol

    void Draw(TCanvas& canvas) override;
    void Calculate() override;
    void ResetForStart() override;
    void DrawLiveState(TCanvas& canvas) override;
};

class THexInputBT : public TElementBT<THexInput> {
public:
    using TElementBT::TElementBT;

    Integer LastValue = 0;     // the digit last written; -1 after a start
    char ShownCharCache = 0;

    void OutputsCreated() override;
    void Draw(TCanvas& canvas) override;
    void Calculate() override;
    void ResetForStart() override { LastValue = -1; }
    void DrawLiveState(TCanvas& canvas) override;
};

// TBTHexDisplay, TBTHexInput.
TRowList HexRows();
