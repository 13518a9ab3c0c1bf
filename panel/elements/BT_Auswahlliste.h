// The list components. The selection list component outputs the chosen text
// on "$" and its index either as a value on "Z" (analog mode, two outputs)
// or as bits "D.." sized to the item count (digital mode). The settings list
// component outputs the selected settings file's name and index in every
// step and fills the list at simulation start.
#pragma once

#include "engine/BTFront.h"

class TAuswahlliste;
class TSetliste;

class TAuswahllisteBT : public TElementBT<TAuswahlliste> {
public:
    using TElementBT::TElementBT;

    // More bit outputs than this the item count cannot ask for.
    static constexpr Integer MaxOutputs = 32;

    Integer LastIndex = -1;   // the index last written to the outputs

    bool AnalogMode() const { return OutputCount == 2; }
    // Digital mode: as many bit outputs as the items need, at least two.
    void FitOutputs();

    void SetPanelElement(IFP_Element* element) override;
    Integer EditProperties() override;
    void OutputsCreated() override;
    void Draw(TCanvas& canvas) override;
    void Calculate() override;
    void ResetForStart() override;
};

class TSetlisteBT : public TElementBT<TSetliste> {
public:
    using TElementBT::TElementBT;

    void PrepareRun() override;
    void Draw(TCanvas& canvas) override;
    void Calculate() override;
};

// TBTAuswahlliste and TBTSetliste.
TRowList AuswahllisteRows();
