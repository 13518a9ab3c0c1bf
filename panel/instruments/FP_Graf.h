// The Y(t) recorder element: four channels of samples against time, shown as
// four traces of the recorder chart with a control bar below it. It keeps
// every sample in memory (up to 72000 a channel: the 72000th asks to stop),
// shows only what lies in the view (about a sample a pixel column), follows
// a running recording by scrolling, zooms and pages, and saves and loads
// graph files. It does not sample by itself: its component
// drives the sampling timer and hands each value to AddSample, and hears the
// operator's REC, PLAY and STOP through the element's events.
#pragma once

#include "panel/instruments/RecorderElement.h"

#include <array>
#include <deque>
#include <functional>

class QMenu;
struct TGraphFile;
class QToolButton;
class TUCLHiTimer;
class TYT_Control;

class TFPGraf : public TRecorderElement {
    ZK_CLASS(TFPGraf, TRecorderElement)
public:
    static constexpr Integer ChannelCount = 4;
    // A channel with this many samples asks to stop at every further add.
    static constexpr std::size_t MaxSamples = 72000;
    static constexpr Integer HotkeyCount = 10;

    TFPGraf();

    // Samples in arrival order; a deque keeps the traces' pointers valid
    // while it grows.
    std::array<std::deque<RecorderSample>, ChannelCount> Channels;
    TYT_Control* ControlBar;
    QToolButton* ControlsButton;
    QMenu* PopupMenu;
    TUCLHiTimer* SampleTimer;
    double SampleInterval = 0.1;
    Integer TimebaseIndex = 0;
    double YRangeLow = -10, YRangeHigh = 10;
    AnsiString YRangeUnit = "mV";
    double TimeWindow = 0;         // seconds shown while following; 0: a sample a pixel
    AnsiString FilePrefix;         // not empty: a recording is saved on STOP
    bool OverwriteFile = false;
    AnsiString ImportFile;         // loaded when the simulation starts
    bool ImportLoaded = false;
    bool Recording = false;
    bool Playing = false;
    Int64 LastRepaintCount = 0;
    bool BedienteilSichtbar = true;

    std::function<void()> OnSampleIntervalChanged;
    std::function<void()> OnRecord;
    std::function<void()> OnPlay;
    std::function<void()> OnStop;

    void AddSample(Integer channel, double time, double value);
    // Every sample and annotation goes; the view is reset.
    void Clear();
    // The sampling entry TimebaseIndex applied (an index outside the table
    // changes nothing) and selected in the combo.
    void SetTimebaseIndex();
    void SetSampleInterval(double seconds);
    void SetRecording(bool active);
    // The view moves to the newest samples; pixels: columns since the last call.
    void FollowRecording(Integer pixels);
    // The sample index at the view's left and right edge.
    Integer GetViewStartSample() const;
    Integer GetViewEndSample() const;
    // The traces from the samples in the view, subsampled to about one a
    // pixel column, and a neighbour just outside each side. A view without
    // two samples of a channel ends the rebuild there.
    void RebuildTraces();
    void ZoomAll();
    void ZoomReset();
    void PageLeft();
    void PageRight();
    // Write or read a graph file; a file that cannot be written or read, or
    // is damaged, throws EGraphFileError and (reading) leaves the recorder as
    // it was. Reading returns how many traces beyond four were skipped.
    void SaveGraphFile(const AnsiString& fileName);
    Integer LoadGraphFile(const AnsiString& fileName);
    // A graph file read whole into the recorder; the traces beyond four skipped.
    Integer ApplyGraphFile(const TGraphFile& file);
    // The operator's load: the file read, a failure or skipped traces
    // reported in a message box.
    void LoadGraphFileReporting(const AnsiString& fileName);
    // The command of a button or menu item tag.
    void ExecuteCommand(Integer tag);
    void SetBedienteilSichtbar(bool visible);
    // The popup menu, its items enabled for the state.
    void ShowPopupMenu(QPoint globalPos);

    // ---- Element
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    // The settings sheet: range, time base, trace colours and pens, chart
    // colours, export and import files, hotkeys, options.
    Integer EditProperties() override;
    void SaveState(TCustomIniFile& file, const AnsiString& prefix) override;
    // Right after the import file was loaded the loaded view stays (once).
    bool LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly) override;
    void DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const override;
    // The web page: the picture with an image map of the control bar's
    // buttons, the corner button and the element; the detail page's form
    // chooses the sampling entry ("T0".."T19").
    void WriteHtmlDetails(THtmlLines& lines) override;
    void WriteHtmlBody(THtmlLines& lines) override;
    void WriteHtmlControls(THtmlLines& lines) override;
    void WebAction(Byte code) override;
    // Untrusted: only "T" and a whole number within the table selects.
    void WebSetValue(const AnsiString& value) override;

protected:
    void HotkeyPressed(THotkey* hotkey) override;
    void HotkeyReleased(THotkey* hotkey) override;
    void SizeChanged() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // TimebaseIndex names an entry of the sampling table.
    bool HasTimebaseEntry() const;
    void LayoutParts();
    void CursorMoved();
    void SetViewX(double xmin, double xmax);
    // The view's y range back to the stored one, x as given.
    void ApplyStoredRange(double xmin, double xmax);
    // The stored y range with x 0..TimeWindow, or the current x range.
    void ResetView();
    void SaveByDialog();
    void LoadByDialog();
};
