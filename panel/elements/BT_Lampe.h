// The plastic lamp component: its input voltage goes to the lamp element in
// every step (the element ignores an unchanged voltage). No reset: after
// Stop the lamp keeps its last look.
#pragma once

#include "engine/BTFront.h"
#include "panel/framework/IndicatorElements.h"


class TLampeBT : public TElementBT<ILampElement> {
public:
    using TElementBT::TElementBT;

    TColor ShownColor = 0x808080;   // the lamp colour last drawn on the symbol

    void Draw(TCanvas& canvas) override;
    void Calculate() override;
    void DrawLiveState(TCanvas& canvas) override;
};

// TBTLampe.
TRowList LampRows();
