/*
 * Records up to four input values over time into the panel element's graph and, where playback is
 * allowed, sends stored samples out again through the output pins. A run begins from the element's
 * buttons or from a falling edge seen in Calculate; both lead to StartRecording or StartPlayback,
 * which share StartTimer. From then on the element's SampleTimer drives the work, and Running and
 * Playing tell its handler which of the two kinds of run it serves. Stop ends either kind and
 * writes a finished recording to a file when the element has a file prefix.
 */
#include "panel/instruments/BT_Graf.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "panel/instruments/FP_Graf.h"
#include "panel/instruments/GraphFile.h"
#include "panel/instruments/YT_Control.h"
#include "platform/AnsiText.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/FileHeader.h"
#include "platform/Paths.h"
#include "platform/Stream.h"
#include "ui/controls/UCLHiTimer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QToolButton>

#include <cmath>

namespace {

// A new component has playback off: six inputs and no outputs. The name lists cover the largest
// case, so |PLY and the six outputs have names once SetAllowPlayback adds those pins.
const TComponentRow GrafRowTable[] = {
    {.Class = RowClass<TBTGraf>("TBTGraf"),
     .TypeName = {"Y(t)-Schreiber", "Y(t)-plotter", "Plotteur Y(t)"},
     .Designator = "YT",
     .HelpContext = 18065,
     .HasDialog = true,
     .Inputs = {.Count = 6, .Min = 6, .Max = 7, .Names = "|REC,|STP,E1,E2,E3,E4,|PLY"},
     .Outputs = {.Count = 0, .Min = 0, .Max = 6, .Names = "REC,PLY,O4,O3,O2,O1"},
     .ElementClass = "TFPGraf"},
};

// The pin numbers follow the order of the names in the row table: |REC is 0, |STP is 1, E1 to E4
// are 2 to 5 and |PLY is 6. A change to one needs the same change in the other.
constexpr Integer RecInput = 0, StpInput = 1, FirstChannelInput = 2, PlyInput = 6;
constexpr Integer RecOutput = 0, PlyOutput = 1;
constexpr Integer PlaybackInputs = 7, PlaybackOutputs = 6;
constexpr TColor StatusRed = 0x0000FF, StatusGreen = 0x008000, StatusBlack = 0x000000;
// The pop-up menu item that starts a playback.
constexpr int MenuPlay = 1;

// Shows an error of a graph file, so that a run goes on.
void Report(const EGraphFileError& error, const AnsiString& fileName)
{
    MessageBox(error.what(), QStringToAnsi(QApplication::applicationDisplayName()), MB_OK | MB_ICONERROR, fileName);
}

} // namespace

TRowList GrafRows()
{
    return RowList(GrafRowTable);
}

TBTGraf::TBTGraf(const TComponentRow& row) : TElementBT(row) {}

TBTGraf::~TBTGraf()
{
    ReleaseElement();
}

// Takes back the callbacks that hold this object and silences the timer, so the element cannot
// call into a component that is gone or has moved to another element.
void TBTGraf::ReleaseElement()
{
    if (!Element())
        return;
    Element()->OnSampleIntervalChanged = nullptr;
    Element()->OnRecord = nullptr;
    Element()->OnPlay = nullptr;
    Element()->OnStop = nullptr;
    Element()->SampleTimer->SetEnabled(false);
    Element()->SampleTimer->SetOnTimer(nullptr);
}

void TBTGraf::SetPanelElement(IFP_Element* element)
{
    // The old element is released first, because after the base call Element() no longer leads to
    // it.
    ReleaseElement();
    TElementBT::SetPanelElement(element);
    if (!Element())
        return;
    Element()->OnSampleIntervalChanged = [this] { SampleIntervalChanged(); };
    Element()->OnRecord = [this] { StartRecording(); };
    Element()->OnPlay = [this] { StartPlayback(); };
    Element()->OnStop = [this] { Stop(); };
}

// ---- Pins

void TBTGraf::SetAllowPlayback(bool allow)
{
    AllowPlayback = allow;
    SetOutputCount(allow ? PlaybackOutputs : 0);
    SetInputCount(allow ? PlaybackInputs : PlaybackInputs - 1);
}

// ---- Runs

void TBTGraf::SampleIntervalChanged()
{
    if (!Element())
        return;
    // The interval is kept here as well, so that ResetForStart can put it back into the element.
    Interval = Element()->SampleInterval;
    // The number of samples between two moves of the view, about a tenth of a second: an interval
    // of 0.01 s gives 10, while 0.5 s gives 0.2, rounds to 0 and is raised to 1.
    UpdateStep = static_cast<Integer>(std::nearbyint(0.1 / static_cast<double>(Interval)));
    if (UpdateStep < 1)
        UpdateStep = 1;
    // The first sample after the change moves the view.
    UpdateCounter = UpdateStep - 1;
}

void TBTGraf::PrepareRun()
{
    if (!Element())
        return;
    // The flag turns true only after a complete load. A missing or unreadable file leaves it
    // false, and ResetForStart then clears the graph.
    Element()->ImportLoaded = false;
    if (!Element()->ImportFile.empty()) {
        Element()->ImportFile = ResolveDataFile(Element()->ImportFile);
        if (FileExists(Element()->ImportFile)) {
            try {
                Element()->LoadGraphFile(Element()->ImportFile);
                Element()->ImportLoaded = true;
            } catch (const EGraphFileError& error) {
                Report(error, Element()->ImportFile);
            }
        }
    }
    Element()->ControlBar->SB_Play->setVisible(AllowPlayback);
    Element()->PopupMenu->actions()[MenuPlay]->setVisible(AllowPlayback);
}

void TBTGraf::ResetForStart()
{
    // Armed before Stop, since Stop may save a recording and report a failure through it.
    saveReport_.Arm();
    Stop();
    // A loaded import keeps its samples and its own sample interval through the reset.
    if (Element() && !Element()->ImportLoaded) {
        Element()->SampleInterval = static_cast<double>(Interval);
        Element()->Clear();
    }
    SampleCount = 0;
    TickCounter = 0;
    UpdateCounter = 0;
    // The connections are read once here, so the set of recorded channels stays the same during a
    // run.
    for (Integer k = 0; k < ChannelCount; ++k)
        ChannelConnected[static_cast<std::size_t>(k)] = Inputs[FirstChannelInput + k].Connected;
    LastRec = LastStp = LastPly = false;
}

void TBTGraf::SimulationStopped()
{
    Stop();
}

void TBTGraf::StartTimer()
{
    // The timer takes whole milliseconds, so 0.25 s becomes 250. A longer interval than
    // MaxTimerSeconds runs at that limit, and SampleTimer counts the ticks.
    const double seconds = Element()->SampleInterval;
    Element()->SampleTimer->SetInterval(
        seconds > MaxTimerSeconds ? Cardinal(MaxTimerSeconds * 1000) : Cardinal(std::nearbyint(seconds * 1000)));
    TickCounter = 0;
    Element()->SampleTimer->SetOnTimer([this](TPersistent*) { SampleTimer(); });
    Element()->SampleTimer->SetEnabled(true);
    Running = true;
    // Playback starts at the left edge of the visible part, not at the start of the recording.
    PlayPosition = Element()->GetViewStartSample();
    Element()->SetRecording(true);
}

void TBTGraf::StartRecording()
{
    if (!Element())
        return;
    if (Running)
        Stop();
    ResetForStart();
    Element()->ControlBar->SetStatus("REC", StatusRed);
    Element()->SetTimebaseIndex();
    Playing = false;
    StartTimer();
    Element()->Graph->SetStartZeit(Now());
}

void TBTGraf::StartPlayback()
{
    if (!Element() || !AllowPlayback || Playing)
        return;
    // A recording in progress is ended before Playing is set: Stop saves only while Playing is
    // false, and it clears the flag as well.
    if (Running)
        Stop();
    Playing = true;
    Element()->Playing = true;
    Element()->ControlBar->SetStatus("PLAY", StatusGreen);
    Element()->SetTimebaseIndex();
    StartTimer();
}

AnsiString TBTGraf::SaveFileName() const
{
    AnsiString name = Element()->FilePrefix;
    if (Element()->OverwriteFile) {
        name += ".GRF";
    } else {
        const TDateTime now = Now();
        AnsiString time = FormatClockTime(true, 0, now);
        // The clock time without its milliseconds.
        if (const std::size_t comma = time.rfind(','); comma != AnsiString::npos)
            time.erase(comma);
        name += " " + SanitizeFileName(FormatDateAndTime(0, now)) + " " + SanitizeFileName(time) + ".GRF";
    }
    // The colons are replaced before the folder is put in front, so the folder's path stays as it
    // is.
    for (char& c : name)
        if (c == ':')
            c = '.';
    const AnsiString path = ProgramFolder() + "Data/" + name;
    // A dated name never replaces an earlier recording: two stopped in one
    // second, or at the same clock time once summer time has ended.
    return Element()->OverwriteFile ? path : FreeFileName(path);
}

void TBTGraf::Stop()
{
    // Repeated calls do nothing once Running is false, so callers need not check first.
    if (!Running || !Element())
        return;
    PlayPosition = Element()->GetViewStartSample();
    Element()->ControlBar->SetStatus("STOP", StatusBlack);
    // Noted now, because Playing is cleared before the decision to save.
    const bool recorded = !Playing;
    Element()->SetRecording(false);
    Element()->SampleTimer->SetEnabled(false);
    Element()->SampleTimer->SetOnTimer(nullptr);
    Running = false;
    Playing = false;
    if (recorded && !Element()->FilePrefix.empty()) {
        const AnsiString file = SaveFileName();
        QDir().mkpath(QtFileName(ProgramFolder() + "Data"));
        try {
            Element()->SaveGraphFile(file);
        } catch (const EGraphFileError& error) {
            saveReport_.Show(error.what(), QStringToAnsi(QApplication::applicationDisplayName()), file,
                             MB_ICONERROR);
        }
    }
}

void TBTGraf::SampleTimer()
{
    if (!Running || !Element())
        return;
    const double interval = Element()->SampleInterval;
    if (interval > MaxTimerSeconds) {
        // The timer comes every minute: a sample once the minutes since the
        // last one cover the interval.
        if ((TickCounter + 1) * MaxTimerSeconds < interval) {
            ++TickCounter;
            return;
        }
        TickCounter = 0;
    }
    if (!Playing) {
        bool took = false;
        // The time is computed from the sample number, not measured: at 0.5 s the fourth sample,
        // with SampleCount 3, lies at 1.5 s.
        const double time = interval * SampleCount;
        for (Integer k = 0; k < ChannelCount; ++k) {
            if (!ChannelConnected[static_cast<std::size_t>(k)])
                continue;
            const Extended v = InputValue(FirstChannelInput + k);
            if (AllowPlayback && OutputCount == PlaybackOutputs)
                SetOutputValue(ChannelOutput(k), v);
            Element()->AddSample(k, time, static_cast<double>(v));
            took = true;
        }
        ++SampleCount;
        if (++UpdateCounter >= UpdateStep) {
            if (took)
                Element()->FollowRecording(UpdateStep);
            UpdateCounter = 0;
        }
        return;
    }
    // One index serves the four channels, so samples of the same number go out together. A shorter
    // channel is skipped and its output keeps its last value.
    const std::size_t at = static_cast<std::size_t>(std::max(PlayPosition, 0));
    bool any = false;
    for (Integer k = 0; k < ChannelCount; ++k) {
        const auto& samples = Element()->Channels[static_cast<std::size_t>(k)];
        if (samples.size() <= at)
            continue;
        any = true;
        if (OutputCount == PlaybackOutputs)
            SetOutputValue(ChannelOutput(k), samples[at].Value);
        // The marker follows the first channel alone and stays put where that channel has no
        // sample.
        if (k == 0) {
            QWidget* marker = Element()->Graph->PlayMarker;
            marker->move(Element()->Graph->Raster->ValueToX(samples[at].Time), marker->y());
        }
    }
    // Playback ends when no channel has a sample here or the view's end is passed. If the view
    // ends at sample 99, position 100 still sends its values and then stops.
    if ((!any || Element()->GetViewEndSample() < PlayPosition) && Element()->OnStop)
        Element()->OnStop();
    ++PlayPosition;
    ++SampleCount;
}

void TBTGraf::Calculate()
{
    // The outputs are set before the edges are handled, so a start or stop made in this step shows
    // on them in the next one.
    if (AllowPlayback && OutputCount == PlaybackOutputs) {
        SetOutputLogic(PlyOutput, Playing);
        SetOutputLogic(RecOutput, Running && !Playing);
    }
    const bool rec = InputLogic(RecInput), stp = InputLogic(StpInput);
    // The count is tested first, because the seventh input exists only with playback.
    const bool ply = InputCount == PlaybackInputs && InputLogic(PlyInput);
    // The order sets the priority. |STP and |REC falling together during a run stop it and start a
    // new recording in the same step; |REC and |PLY falling together while idle start a recording.
    if (Running && LastStp && !stp)
        Stop();
    if (!Running && LastRec && !rec)
        StartRecording();
    if (AllowPlayback && !Running && LastPly && !ply)
        StartPlayback();
    // Stored last, since StartRecording clears the kept levels through ResetForStart. An edge that
    // could not act is used up here and does not wait.
    LastRec = rec;
    LastStp = stp;
    LastPly = ply;
}

// ---- Record, settings, symbol

void TBTGraf::WriteData(TStream& stream, TWriter& writer)
{
    TBTFront::WriteData(stream, writer);
    // The option follows the base data, and ReadData must take it in the same order.
    writer.WriteBoolean(AllowPlayback);
}

// The pins must match the option: the step reads inputs and writes outputs
// by the option's numbers.
void TBTGraf::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TBTFront::ReadData(stream, reader, version);
    // Older records carry no option, so the present value stays and is checked against the pins
    // like a stored one.
    if (version >= fvLooks)
        AllowPlayback = reader.ReadBoolean();
    const bool matches = AllowPlayback ? InputCount == PlaybackInputs && OutputCount == PlaybackOutputs
                                       : InputCount == PlaybackInputs - 1 && OutputCount == 0;
    if (!matches)
        throw EReadError(SInvalidPropertyValue);
}

// Its own options section: the name and the playback option, no run-time
// flag. The playback option rebuilds the pins: it is offered only while the
// simulation stands, when no step reads them.
Integer TBTGraf::EditProperties()
{
    TSettingsSheet sheet(*this);
    TPropScrollbox& props = sheet.Props();
    // The dialog works on copies, so leaving it with a result other than 1 changes nothing.
    AnsiString name = Caption;
    bool allow = AllowPlayback;
    props.AddCaption(Translate("Optionen"));
    props.AddEdit(Translate("Name"), name, 0, 120);
    if (!SimulationRunning)
        props.AddCheck(Translate("Wiedergabe"), allow);
    const Integer result = sheet.Dialog().ShowModal();
    if (result == 1) {
        SetCaption(name);
        // The pins are touched only when the option really changed; during a simulation the copy
        // cannot differ.
        if (allow != AllowPlayback)
            SetAllowPlayback(allow);
    }
    return result;
}

// Draws the title and two axes with arrowheads around the centre cx, cy. The pen is left solid and
// 3 wide, and Draw relies on that for its curves.
void DrawRecorderSymbol(TCanvas& canvas, const TRecorderSymbol& symbol, Integer cx, Integer cy, TColor axes)
{
    canvas.Font.Name = "ARIAL";
    canvas.Font.Height = symbol.TitleHeight;
    canvas.Font.Style = fsBold | fsItalic;
    canvas.Font.Color = 0x808080;
    // The clear brush keeps the title from painting a box behind its letters.
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.TextOut(cx + symbol.TitleDx, cy + symbol.TitleDy, symbol.Title);
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Font.Style = 0;
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 3;
    canvas.Pen.Color = axes;
    const Integer end = cx + symbol.AxisEnd;
    canvas.Polyline({{cx - 26, cy + 34}, {cx - 26, cy - 36}});
    canvas.Polyline({{cx - 20, cy - 30}, {cx - 26, cy - 36}, {cx - 32, cy - 30}});
    canvas.Polyline({{cx - 30, cy + 30}, {end, cy + 30}});
    canvas.Polyline({{end - 6, cy + 36}, {end, cy + 30}, {end - 6, cy + 24}});
}

void TBTGraf::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    const Integer cx = BodyRect.Left + BodyRect.Width() / 2;
    const Integer cy = BodyRect.Top + BodyRect.Height() / 2;
    DrawRecorderSymbol(canvas, {"Y( t )", 50, -46, -100, 39}, cx, cy, FigureColor());
    canvas.Pen.Color = 0x0000FF;
    // Colours hold red in the lowest byte, so this rising curve is red and the level line below it
    // blue.
    canvas.Polyline({{cx - 26, cy + 30}, {cx - 6, cy - 10}, {cx + 29, cy - 10}});
    canvas.Pen.Color = 0xFF0000;
    canvas.Polyline({{cx - 26, cy + 18}, {cx + 29, cy + 18}});
    // The symbol's wide pen is set back to 1 for whatever is drawn next on this canvas.
    canvas.Pen.Width = 1;
}
