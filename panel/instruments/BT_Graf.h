// The Y(t) recorder component: it samples its four inputs on the element's
// high-resolution timer into the recorder element, starts and stops on the
// falling edges of |REC, |STP and |PLY or on the element's own buttons, saves
// a recording with a file prefix as a graph file in the program's Data folder
// when it stops, and can play a recording back onto four outputs. Sample
// times are the sample count times the interval, not measured times.
#pragma once

#include "engine/BTFront.h"
#include "engine/RunReport.h"

#include <array>

class TFPGraf;

// The recorders' symbol: a grey title over two axes with arrows, the time
// axis ending AxisEnd right of the centre; the pen stays 3 wide for the
// curves the symbol draws on them.
struct TRecorderSymbol {
    const char* Title;
    Integer TitleHeight, TitleDx, TitleDy, AxisEnd;
};
void DrawRecorderSymbol(TCanvas& canvas, const TRecorderSymbol& symbol, Integer cx, Integer cy, TColor axes);

class TBTGraf : public TElementBT<TFPGraf> {
public:
    static constexpr Integer ChannelCount = 4;
    // The timer runs at most a minute; longer intervals take a sample every
    // round(interval / 60 s) ticks.
    static constexpr double MaxTimerSeconds = 60;

    explicit TBTGraf(const TComponentRow& row);
    ~TBTGraf() override;

    bool AllowPlayback = false;
    bool Running = false;
    bool Playing = false;
    Extended Interval = 0.1;       // seconds, the element's
    Integer UpdateStep = 1;        // the view follows every UpdateStep samples
    Integer UpdateCounter = 0;
    Integer SampleCount = 0;
    Integer PlayPosition = 0;
    Integer TickCounter = 0;       // minute ticks since the last sample
    bool LastRec = false, LastStp = false, LastPly = false;
    std::array<bool, ChannelCount> ChannelConnected{};

    // Seven inputs and six outputs with playback, six and none without.
    void SetAllowPlayback(bool allow);
    // The element's events.
    void StartRecording();
    void StartPlayback();
    void Stop();
    void SampleIntervalChanged();
    // One tick of the sampling timer.
    void SampleTimer();
    // The file a recording is saved to on STOP (the program's Data folder).
    AnsiString SaveFileName() const;
    // The output of channel k (0..3): O1 on top, the highest index.
    static Integer ChannelOutput(Integer k) { return 5 - k; }

    void SetPanelElement(IFP_Element* element) override;
    void Draw(TCanvas& canvas) override;
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    Integer EditProperties() override;
    void Calculate() override;
    void ResetForStart() override;
    // The run ends (a recording with a prefix is saved); the samples stay
    // to be looked at and saved.
    void SimulationStopped() override;
    void PrepareRun() override;

private:
    void ReleaseElement();
    void StartTimer();
    // A recording's graph file that cannot be saved: the circuit may stop
    // many recordings in one run, the user hears of it once.
    TRunReport saveReport_;
};

// TBTGraf.
TRowList GrafRows();
