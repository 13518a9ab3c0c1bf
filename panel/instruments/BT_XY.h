// The XY recorder component: a falling edge on |Add stores the point (Xin,
// Yin) in its element, one on |RST clears the plot (first, when both fall in
// one step), and every 50 ms the element's pen marker moves to the inputs.
// The points stay when the simulation stops.
#pragma once

#include "engine/BTFront.h"

class TFPXY;

class TBTXY : public TElementBT<TFPXY> {
public:
    explicit TBTXY(const TComponentRow& row);
    ~TBTXY() override;

    bool LastAdd = false, LastRst = false;

    // The element takes the point of the inputs Xin and Yin.
    void AddCurrentPoint();

    void SetPanelElement(IFP_Element* element) override;
    void Draw(TCanvas& canvas) override;
    // An older record with three inputs gets the fourth.
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    void TimerTick() override;
    void Calculate() override;
    void ResetForStart() override;

private:
    void ReleaseElement();
};

// TBTXY.
TRowList XYRows();
