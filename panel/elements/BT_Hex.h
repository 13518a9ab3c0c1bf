// The hex display and hex selector components. The display shows the digit
// E0 + 2 E1 + 4 E2 + 8 E3 on its element, written only when it differs from
// the element's; the selector puts the operator's digit on D3..D0 and as an
// upper-case hexadecimal text on "$", written only when the digit changed.
#pragma once

#include "engine/BTFront.h"

class THexDisplay;
class THexInput;

class THexDisplayBT : public TBTFront {
public:
    using TBTFront::TBTFront;

    char ShownCharCache = 0;   // the element's digit last drawn on the symbol

    void SetPanelElement(IFP_Element* element) override;
    void Draw(TCanvas& canvas) override;
    void Calculate() override;
    void ResetForStart() override;
    void DrawLiveState(TCanvas& canvas) override;

private:
    THexDisplay* display_ = nullptr;
};

class THexInputBT : public TBTFront {
public:
    using TBTFront::TBTFront;

    Integer LastValue = 0;     // the digit last written; -1 after a start
    char ShownCharCache = 0;

    void SetPanelElement(IFP_Element* element) override;
    void OutputsCreated() override;
    void Draw(TCanvas& canvas) override;
    void Calculate() override;
    void ResetForStart() override { LastValue = -1; }
    void DrawLiveState(TCanvas& canvas) override;

private:
    THexInput* input_ = nullptr;
};

// TBTHexDisplay, TBTHexInput.
TRowList HexRows();
