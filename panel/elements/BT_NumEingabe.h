// The numeric input component: the value the operator confirms in the
// numeric input field of the panel, on its output "A". The element reports
// every accepted value; nothing is polled in the step.
#pragma once

#include "engine/BTFront.h"

class TNumEingabe;

class TNumEingabeBT : public TElementBT<TNumEingabe> {
public:
    explicit TNumEingabeBT(const TComponentRow& row);

    AnsiString ShownText;   // the element's edit text as last drawn on the symbol

    // The element's report of an accepted value: the output takes it.
    void ValueAccepted();

    void Draw(TCanvas& canvas) override;
    // Binds the report and accepts what the field shows, so the output
    // starts with it.
    void ResetForStart() override;
    void DrawLiveState(TCanvas& canvas) override;
};

// TBTNumEingabe.
TRowList NumEingabeRows();
