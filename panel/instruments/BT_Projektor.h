// The slide projector component: its input value picks the picture of the
// projector element (0 = none; the element limits it to its tray). The
// picture disappears when the simulation stops.
#pragma once

#include "engine/BTFront.h"
#include "panel/instruments/FP_Projektor.h"

class TBTProjektor : public TElementBT<TProjektor> {
public:
    static constexpr Extended MaxIndex = 1000;

    using TElementBT::TElementBT;

    Extended LastValue = -1;   // the input value applied last

    void Draw(TCanvas& canvas) override;
    void Calculate() override;
    void ResetForStart() override;
};

// The browser and the projector share their symbol: three stacked pages.
void DrawPagesSymbol(TCanvas& canvas, const TIOBauteil& component);

// TBTProjektor.
TRowList ProjektorRows();
