// The stop watch component: falling edges on |RUN, |STP and |RST start, stop
// and reset the time its element keeps (in that order when several fall in
// one step); the element's menu and hotkeys call the same three operations.
// Output T is the time in seconds (unrounded while running, whole
// milliseconds once stopped), $T the element's time text.
#pragma once

#include "engine/BTFront.h"
#include "panel/instruments/FP_StopUhr.h"

class TBTStopUhr : public TElementBT<TStopUhr> {
public:
    explicit TBTStopUhr(const TComponentRow& row);

    bool LastRun = false, LastStp = false, LastRst = false;

    void Start();
    void Stop();
    void Reset();
    // The elapsed seconds of the element's two readings.
    Extended ElapsedSeconds() const;

    void SetPanelElement(IFP_Element* element) override;
    void Draw(TCanvas& canvas) override;
    void SaveState(TCustomIniFile& ini, const AnsiString& section) override;
    void LoadState(TCustomIniFile& ini, const AnsiString& section, Integer flag) override;
    void DeclareStateKeys(TStateKeys& keys, const AnsiString& section) const override;
    void Calculate() override;
    void ResetForStart() override;

private:
    // T (and $T when there is a second output).
    void WriteOutputs(Extended seconds);
};

// TBTStopUhr.
TRowList StopUhrRows();
