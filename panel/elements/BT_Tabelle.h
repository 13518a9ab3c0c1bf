// The table component: a falling edge on "|Add" (or the element's hotkey
// "= ADD") appends a row of the channel inputs, formatted by their columns'
// formats, with the time and date; "/RST" low clears the rows. At most
// 30,000 rows are kept: each new row then drops the oldest.
#pragma once

#include "engine/BTFront.h"

class TTabelle;

class TTabelleBT : public TElementBT<TTabelle> {
public:
    using TElementBT::TElementBT;

    static constexpr Integer MaxRows = 30000;

    bool LastAdd = false;

    void InputsCreated() override;
    void Draw(TCanvas& canvas) override;
    void Calculate() override;
    void ResetForStart() override;
    Integer EditProperties() override;
    // One row of the inputs at the end of the table, scrolled into view.
    void AddRow();
};

// TBTTabelle.
TRowList TabelleRows();
