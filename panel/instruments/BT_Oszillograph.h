// The oscilloscope component: samples its inputs A and B into the scope
// window at a fixed rate of ten points a division after a trigger (free
// running, manual, or a level crossing of A, B or Trg), measured with the
// performance counter; keeps the window's settings in its record and puts
// them into the window when it is linked to its element.
#pragma once

#include "engine/BTFront.h"
#include "panel/instruments/FP_Scope.h"
#include "panel/instruments/InstrumentWindow.h"

class TOscillograph;

class TBT_Scope : public TElementBT<TFP_Scope> {
public:
    explicit TBT_Scope(const TComponentRow& row);

    // The kept window settings (the window's when it exists). The bounds are
    // written as the docked window has them; it always fills its element.
    Integer WindowLeft = 10, WindowTop = 10, WindowWidth = 100, WindowHeight = 100;
    Integer TimebaseIndex = 5;
    Integer TriggerIndex = 5;
    bool TriggerPositiv = true;
    Extended TriggerVoltage = 0.0001L;
    Integer RangeAIndex = 21, RangeBIndex = 21;
    Integer FarbStil = 0;
    TPrintLayout Print;

    // Run state.
    Integer Position = 0;
    Integer MsPerDivision = 1;
    Int64 SampleTicks = 0;        // performance-counter ticks between points
    Extended LastTrigger = 0;
    Int64 Reference = 0;

    TOscillograph* Window() const;
    void UpdateWindowCaption();
    void RestoreWindowSettings();

    void SetPanelElement(IFP_Element* element) override;
    void Draw(TCanvas& canvas) override;
    void DrawLiveState(TCanvas& canvas) override;
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    void Calculate() override;
    void ResetForStart() override;

private:
    // The window's settings into the kept fields.
    void TakeWindowSettings();
};

// TBT_Scope.
TRowList ScopeRows();
