// The alarm clock component ("Wecker"): once a second (every 20th slow tick)
// its element redraws the clock, and when the alarm time of the element was
// passed since the previous check, on the alarm's weekday or every day, Q is
// latched high. The check compares whole dates and times on the wall clock,
// so midnight is told from a clock set back. Only a reset sets it low again: a falling edge on |RST, the
// element's reset hotkey, the start and the stop of the run.
#pragma once

#include "engine/BTFront.h"
#include "panel/instruments/FP_SchaltUhr.h"

class TBTSchaltUhr : public TElementBT<TSchaltUhr> {
public:
    explicit TBTSchaltUhr(const TComponentRow& row);

    Integer TickCount = 0;
    bool LastRst = false;
    TDateTime LastCheck = 0;   // date and time; never moved back by less than a day
    bool Triggered = false;

    // Re-arms: Q low, the check starts from now.
    void Reset();

    void SetPanelElement(IFP_Element* element) override;
    void Draw(TCanvas& canvas) override;
    // The element's hint, then the alarm's weekday and time.
    AnsiString GetHintText() override;
    void TimerTick() override;
    void SaveState(TCustomIniFile& ini, const AnsiString& section) override;
    void LoadState(TCustomIniFile& ini, const AnsiString& section, Integer flag) override;
    void DeclareStateKeys(TStateKeys& keys, const AnsiString& section) const override;
    void Calculate() override;
    void ResetForStart() override;
};

// TBTSchaltUhr.
TRowList SchaltUhrRows();
