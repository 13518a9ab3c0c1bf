// The logic analyser component: after a trigger (manual, loop, the edge of
// |Trg or of a channel) it samples its eight inputs D0..D7 into the
// analyser window's 100 positions, clocked by every n-th step, by the 50 ms
// tick or by falling edges of |Ext; keeps the window's settings in its
// record (a raw 260-byte block, then the rest) and puts them into the window
// when it is linked to its element.
#pragma once

#include "engine/BTFront.h"
#include "panel/instruments/FP_Analyser.h"
#include "panel/instruments/InstrumentWindow.h"

#include <array>

class TMyAnalyser;

class TBT_Analyser : public TElementBT<TFP_Analyser> {
public:
    static constexpr Integer ChannelCount = 8;
    static constexpr Integer SettingsBlockSize = 260;
    static constexpr std::size_t NameBlockSize = 31;   // a ShortString of at most 30 characters

    explicit TBT_Analyser(const TComponentRow& row);

    // The kept window settings (the window's when it exists). The bounds are
    // written as the docked window has them; it always fills its element.
    std::array<AnsiString, ChannelCount> Names;
    bool SysClock = true, TimeClock = false, ExtClock = false;
    Integer SysClockIndex = 0, TimeClockIndex = 0;
    Integer WindowLeft = 40, WindowTop = 40;
    Integer TriggerIndex = 0;
    Integer WindowWidth = 400, WindowHeight = 310;
    bool TriggerPositiv = true;   // never stored
    bool Fill = false;
    std::array<TColor, ChannelCount> Colours;
    TPrintLayout Print;

    // Run state.
    bool LastExt = false, LastTrigger = false;
    Integer Position = 0;
    Integer StepCounter = 0, StepLimit = 0;
    Integer TickCounter = 0, TickLimit = 1;
    Integer ClockSource = 0;

    TMyAnalyser* Window() const;
    void UpdateWindowCaption();
    void RestoreWindowSettings();

    void SetPanelElement(IFP_Element* element) override;
    // Renumbering retitles the window.
    void SetNumber(Integer n) override;
    void Draw(TCanvas& canvas) override;
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    void TimerTick() override;
    void Calculate() override;
    void ResetForStart() override;

private:
    void TakeWindowSettings();
};

// TBT_Analyser.
TRowList AnalyserRows();
