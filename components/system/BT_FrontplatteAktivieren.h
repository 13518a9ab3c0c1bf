// The page activation: a falling edge on "|CLK" shows a chosen page of the
// front-panel window and, when asked, prints it at once.
#pragma once

#include "components/analog/AnalogBT.h"

class TBTFPActivate : public TAnalogBT {
public:
    static constexpr Integer PrintFlag = 4096;
    static constexpr Integer PageMask = 4095;
    static constexpr Integer MaxPage = 50;

    explicit TBTFPActivate(const TComponentRow& row);
    bool LastClock = false;
    // Page number 1..50, plus PrintFlag when the page is printed.
    Integer PanelCode = 1;

    void ResetForStart() override { LastClock = false; }
    void Calculate() override;
    void Draw(TCanvas& canvas) override;
    AnsiString GetHintText() override;
    Integer EditProperties() override;
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
};

// The row of TBTFPActivate.
TRowList FrontplatteAktivierenRows();
