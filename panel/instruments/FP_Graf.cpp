/*
 * Keeps timed samples for a fixed set of channels and draws them as curves on a chart that can be
 * zoomed, paged, printed, saved and loaded. Menu, control bar, hotkeys and web page mostly end in
 * the same commands; starting, stopping and playing are handed to callbacks the owner sets.
 * Samples enter through AddSample, and whenever the chart reports a new zoom RebuildTraces picks
 * the ones worth drawing. The chosen timebase index and the sample interval in force are separate:
 * SetTimebaseIndex carries the first over into the second, which outside playback empties the
 * recorder, so it must run before samples are filled in.
 */
#include "panel/instruments/FP_Graf.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Hotkey.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "engine/StateKeys.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "panel/elements/ImageMapPage.h"
#include "panel/instruments/GraphFile.h"
#include "panel/instruments/InstrumentWindow.h"
#include "panel/instruments/YT_Control.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiText.h"
#include "platform/Clock.h"
#include "platform/Colors.h"
#include "platform/Dialogs.h"
#include "platform/FileHeader.h"
#include "platform/IniFile.h"
#include "platform/NamedValues.h"
#include "platform/Paths.h"
#include "platform/PopupMenu.h"
#include "platform/Real48.h"
#include "platform/SafeSave.h"
#include "platform/Stream.h"
#include "ui/controls/UCLHiTimer.h"
#include "platform/NamedFile.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QToolButton>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>

namespace {

// The constructor adds one curve for each entry, and the rest of the code finds a channel's curve
// by the channel's number. With a higher ChannelCount and no new entry here, the added channels
// would get colour 0.
constexpr TColor ChannelColors[TFPGraf::ChannelCount] = {0x0000FF, 0xFF0000, 0x008000, 0xFF00FF};
// A graph file is a few megabytes at most; a larger one is refused unread,
// and said so: its text and the recorder's samples would take many times
// its size in memory.
constexpr qint64 MaxGraphFileBytes = 512LL * 1024 * 1024;

struct TMenuRow {
    const char* Caption[3];   // German, English, French; nullptr: a separator
    // The code ExecuteCommand runs. A separator's 0 is not used, since the constructor makes no
    // command for such a row.
    Integer Tag;
};

const TMenuRow MenuRows[] = {
    {{"Aufnahme", "Record", "Record"}, 1},
    {{"Wiedergabe", "Play", "Play"}, 13},
    {{"Stop", "Stop", "Stop"}, 2},
    {{nullptr, nullptr, nullptr}, 0},
    {{"Einstellungen...", "Settings...", "Setup..."}, 9},
    {{nullptr, nullptr, nullptr}, 0},
    {{"Zoom alles", "Zoom all", "Zoomer tout"}, 5},
    {{"Zoom reset", "Zoom reset", "Zoom reset"}, 14},
    {{nullptr, nullptr, nullptr}, 0},
    {{"Laden...", "Load...", "Charger..."}, 8},
    {{"Speichern...", "Save...", "Sauver..."}, 7},
    {{"Drucken...", "Print...", "Imprimer..."}, 6},
    {{"Zwischenablage", "Clipboard", "Presse-papiers"}, 10},
};
// Positions in MenuRows counted with the separators, because QMenu lists these among its actions
// too: rows 0 to 2, a separator at 3, settings at 4, a separator at 5, zoom all at 6, zoom reset
// at 7. A row inserted above must move both numbers.
constexpr int MenuZoomReset = 7;
constexpr int MenuLoad = 9;

// The position of a name is the ActionIndex that HotkeyPressed and HotkeyReleased switch on: 1 is
// REC, 5 PRT, 13 TB-. Reordering the names without the two switches would give the keys other
// actions.
const char* const HotkeyActionNames[] = {" ---",  "= REC", "= STP", "= PLY", "= CPY", "= PRT", "= ZM+",
                                         "= ZM-", "= ZMA", "= ZMR", "= SC+", "= SC-", "= TB+", "= TB-"};

// A view end as a sample index, held inside the 32-bit range.
Integer SampleIndexOf(double t, double interval)
{
    // Rounded, not cut, because a quotient of two doubles may fall just below the whole number
    // meant: 0.3 / 0.1 comes out slightly under 3 and must still give 3.
    const double index = std::nearbyint(t / interval);
    // The comparison is negated so that NaN, as 0 / 0 gives, is caught here too and yields the
    // lowest index. Converting NaN or a value beyond the range to an integer would be undefined.
    if (!(index > std::numeric_limits<Integer>::min()))
        return std::numeric_limits<Integer>::min();
    if (!(index < std::numeric_limits<Integer>::max()))
        return std::numeric_limits<Integer>::max();
    return static_cast<Integer>(index);
}

// Six bytes keep about twelve digits: a stored interval that is an entry of
// the sampling table is taken as that entry exactly.
double StoredInterval(double stored)
{
    // An interval read back from six bytes differs from the table's double in its last digits.
    // Turning both into the six-byte form makes them comparable bit for bit.
    const TReal48 bytes = ExtendedToReal48(stored);
    for (const TTimebase& entry : Timebases)
        if (ExtendedToReal48(entry.Seconds) == bytes)
            return entry.Seconds;
    // An interval that matches no entry is valid too and stays as it was read.
    return stored;
}

AnsiString GraphFilter()
{
    return "Graph (*.GRF)|*.GRF";
}

} // namespace

TFPGraf::TFPGraf()
{
    SetHint(ByLanguage<AnsiString>("Y(t)-Schreiber", "Y(t)-Plotter", "Plotteur-Y(t)"));
    Graph->AutoZoom = false;
    Graph->SoftScrolling = true;
    for (const TColor color : ChannelColors)
        Graph->AddCurve().Color = color;
    // Ties the chart's view to the samples: a change of zoom needs another choice of samples, not
    // just another scale.
    Graph->OnZoomChanged = [this] { RebuildTraces(); };
    Graph->Raster->OnCursorMove = [this] { CursorMoved(); };
    ControlBar = new TYT_Control(this);
    ControlBar->OnCommand = [this](Integer tag) { ExecuteCommand(tag); };
    // The signal activated comes from the user's choice, not from setCurrentIndex, so code that
    // moves the combo itself must set TimebaseIndex as well. Only the index is noted here; the
    // sample interval stays.
    connect(ControlBar->TB_Combo, &QComboBox::activated, this, [this](int index) { TimebaseIndex = index; });
    ControlsButton = new QToolButton(Graph);
    ControlsButton->setObjectName("ControlsButton");
    ControlsButton->setAutoRaise(true);
    ControlsButton->setIconSize(QSize(12, 12));
    connect(ControlsButton, &QToolButton::clicked, this, [this] { SetBedienteilSichtbar(!BedienteilSichtbar); });
    PopupMenu = new QMenu(this);
    for (const TMenuRow& row : MenuRows) {
        if (!row.Caption[0]) {
            PopupMenu->addSeparator();
            continue;
        }
        QAction* item = PopupMenu->addAction(AnsiToQString(row.Caption[LanguageChoice()]));
        connect(item, &QAction::triggered, this, [this, tag = row.Tag] { ExecuteCommand(tag); });
    }
    SampleTimer = new TUCLHiTimer(this, 10);
    SampleTimer->SetUseThread(false);
    SampleTimer->SetThreadPriority(tpHighest);
    SampleTimer->Synchronize = true;
    for (const char* name : HotkeyActionNames)
        ExtraList.push_back(name);
    CreateHotkeys(HotkeyCount);
    // Even at this height, with the bar shown, about one bar's height remains for the chart.
    setMinimumSize(TYT_Control::BarWidth, 2 * TYT_Control::BarHeight);
    resize(320, 192);
    SetHintergrundFarbe(0xFFFFFF);
    Graph->SetCornerText(*Graph->UnitLabel, YRangeUnit);
    Graph->SetStartZeit(Now());
    SetBedienteilSichtbar(true);
    // Keeps the x range the scale starts with and puts the element's own y range on the chart.
    ApplyStoredRange(Graph->XScale->XMin, Graph->XScale->XMax);
}

// ---- Layout and look

void TFPGraf::LayoutParts()
{
    // The bar takes its height from the chart, not from the element. If the frame were 2 and the
    // bar 30 high, an element of 320 by 192 would have 316 by 188 inside, the chart 158 high and
    // the bar starting at y = 160.
    const Integer f = FrameWidth();
    const Integer w = std::max(width() - 2 * f, 0), h = std::max(height() - 2 * f, 0);
    const Integer bar = BedienteilSichtbar ? TYT_Control::BarHeight : 0;
    ControlBar->setGeometry(f, f + h - bar, w, TYT_Control::BarHeight);
    ControlBar->setVisible(BedienteilSichtbar);
    Graph->setGeometry(f, f, w, std::max(h - bar, 0));
    Graph->ApplySize();
    // The button is a child of the chart, so these are chart coordinates: its lower edge stays one
    // pixel above the chart's. It must follow the chart's setGeometry, whose height it uses.
    ControlsButton->setGeometry(1, Graph->height() - 16, 15, 15);
    ControlsButton->raise();
}

void TFPGraf::SizeChanged()
{
    LayoutParts();
}

// The flag is set before LayoutParts, which reads it to share out the height. The corner button's
// picture follows the same flag, so other code should switch the bar through this method.
void TFPGraf::SetBedienteilSichtbar(bool visible)
{
    BedienteilSichtbar = visible;
    ControlsButton->setIcon(ControlsGlyph(visible ? 1 : 0));
    LayoutParts();
    ControlBar->raise();
}

void TFPGraf::CursorMoved()
{
    ControlBar->xPosLabel->setText(AnsiToQString(Graph->Raster->CursorXText));
    ControlBar->yPosLabel->setText(AnsiToQString(Graph->Raster->CursorYText + " " + YRangeUnit));
}

// ---- Samples

void TFPGraf::AddSample(Integer channel, double time, double value)
{
    // A channel number outside the table is dropped without a word, so a caller need not check it.
    if (channel < 0 || channel >= ChannelCount)
        return;
    auto& samples = Channels[static_cast<std::size_t>(channel)];
    samples.push_back({time, value});
    // The limit works by ending the run, not by refusing samples: the one that reaches MaxSamples
    // is already stored when OnStop is called, and a further one would be stored and call it
    // again.
    if (samples.size() >= MaxSamples && OnStop)
        OnStop();
}

void TFPGraf::Clear()
{
    // The curves hold the addresses of samples in Channels, so they are emptied first; otherwise
    // they would point to samples that no longer exist.
    for (const auto& curve : Graph->Curves)
        curve->Points.clear();
    for (auto& samples : Channels)
        samples.clear();
    Graph->Raster->ClearAnnotations();
    if (TimeWindow > 0)
        ApplyStoredRange(0, TimeWindow);
    else
        ApplyStoredRange(Graph->XScale->XMin, Graph->XScale->XMax);
    // With the channels empty and auto-zoom off the end time is 0: a time window of 10 s gives the
    // view -10 to 0, and new samples come in at the right edge.
    FollowRecording(1);
    Graph->RepaintAll();
}

// The new interval is stored before the callback and the restart, so that both find it in force.
void TFPGraf::SetSampleInterval(double seconds)
{
    SampleInterval = seconds;
    if (OnSampleIntervalChanged)
        OnSampleIntervalChanged();
    // View positions are turned into sample numbers by dividing by the interval, so samples taken
    // at the old one would no longer match. During playback the samples are what is being played,
    // and they stay.
    if (!Playing)
        Clear();
    if (Recording) {
        // A change during a run restarts the same kind of run.
        const bool wasPlaying = Playing;
        // The kind of run was copied above because a stop that ends in SetRecording(false) resets
        // Playing.
        if (OnStop)
            OnStop();
        // The condition tests just the callback about to be called; calling an empty one would
        // throw.
        if (wasPlaying ? bool(OnPlay) : bool(OnRecord))
            wasPlaying ? OnPlay() : OnRecord();
    }
}

// The index may lie outside the table, for it also comes from records, graph files and state
// files. Users of Timebases ask here first.
bool TFPGraf::HasTimebaseEntry() const
{
    return TimebaseIndex >= 0 && TimebaseIndex < TimebaseCount;
}

// Applies the index already held in TimebaseIndex, so the caller sets that first. Outside playback
// the samples are lost, and a run in progress is stopped and started again. An index outside the
// table changes nothing.
void TFPGraf::SetTimebaseIndex()
{
    if (!HasTimebaseEntry())
        return;
    SetSampleInterval(Timebases[TimebaseIndex].Seconds);
    ControlBar->TB_Combo->setCurrentIndex(TimebaseIndex);
}

// Hands one state to the element, the chart and its raster, which each keep a copy. The timebase
// combo is locked during a run, and the timebase hotkeys respect that lock.
void TFPGraf::SetRecording(bool active)
{
    Recording = active;
    Graph->Recording = active;
    Graph->Raster->Recording = active;
    Graph->TimeLabel->setVisible(!active);
    ControlBar->xPosLabel->clear();
    ControlBar->yPosLabel->clear();
    ControlBar->TB_Combo->setEnabled(!active);
    // Playing is only reset here, not set: whoever starts a playback sets it before this call, or
    // the play marker stays hidden.
    if (!active)
        Playing = false;
    Graph->PlayMarker->setVisible(Playing);
}

Integer TFPGraf::GetViewStartSample() const
{
    // May be negative or lie past the last sample, as the view can extend beyond the data: -10 s
    // at an interval of 0.1 s gives -100. RebuildTraces clips it.
    return SampleIndexOf(Graph->XScale->XMin, SampleInterval);
}

Integer TFPGraf::GetViewEndSample() const
{
    return SampleIndexOf(Graph->XScale->XMax, SampleInterval);
}

// Moves the view in time and leaves the y range the user has zoomed to; ApplyStoredRange is the
// counterpart that gives that zoom up.
void TFPGraf::SetViewX(double xmin, double xmax)
{
    Graph->SetView(xmin, xmax, Graph->YScale->YMin, Graph->YScale->YMax);
}

// Puts back the y range from the settings, so a zoom in y is lost with this call.
void TFPGraf::ApplyStoredRange(double xmin, double xmax)
{
    Graph->SetView(xmin, xmax, YRangeLow, YRangeHigh);
}

void TFPGraf::FollowRecording(Integer pixels)
{
    // Auto-zoom fits the view to all samples anew at each call, so there is nothing to scroll.
    if (Graph->AutoZoom) {
        ZoomAll();
        return;
    }
    std::size_t n = 0;
    for (const auto& samples : Channels)
        n = std::max(n, samples.size());
    // The time is taken from the number of samples in the longest channel, not from their time
    // stamps: 250 samples at 0.1 s end at 25 s.
    const double tEnd = SampleInterval * static_cast<double>(n);
    if (TimeWindow > 0) {
        // With a window of 10 s and an end at 25 s the view is 15 to 25.
        SetViewX(tEnd - TimeWindow, tEnd);
        // Repainted once the time of a pixel column has passed.
        const Int64 counter = QueryPerformanceCounter();
        // The fallback keeps the division below from dividing by zero where no counter frequency
        // is known.
        const double frequency = PerfFrequency > 0 ? PerfFrequency : 1e9;
        // A window of 10 s on 500 pixels moves by one pixel in 0.02 s; repainting more often would
        // show no difference.
        if ((counter - LastRepaintCount) / frequency >= TimeWindow / std::max(Graph->PlotPanel->width(), 1)) {
            Graph->Raster->update();
            Graph->XScale->update();
            LastRepaintCount = counter;
        }
        return;
    }
    // One sample a pixel column, the newest at the right edge.
    const double tPix = SampleInterval * Graph->Raster->width();
    // With 250 samples at 0.1 s and a raster 100 pixels wide the view is 15 to 24.9, which is
    // samples 150 to 249. Ending at tEnd itself would leave an empty column at the right.
    SetViewX(tEnd - tPix, tEnd - SampleInterval);
    // RebuildTraces makes no trace from fewer than two samples, so there is no picture to shift
    // yet and the parts are repainted whole.
    if (n < 2) {
        Graph->Raster->update();
        Graph->XScale->update();
    } else {
        Graph->SoftScroll(pixels);
    }
}

void TFPGraf::RebuildTraces()
{
    const Integer columns = std::max(Graph->Raster->width(), 1);
    // Samples per pixel column: a view of 100 s at 0.1 s holds 1000 samples, which on 500 columns
    // gives a step of 2. The lower bound of 1 keeps a close zoom from taking the same sample
    // twice.
    const double step = std::max((Graph->XScale->XMax - Graph->XScale->XMin) / SampleInterval / columns, 1.0);
    for (Integer i = 0; i < ChannelCount; ++i) {
        const auto& samples = Channels[static_cast<std::size_t>(i)];
        if (samples.size() < 2)
            continue;
        auto& points = Graph->Curves[static_cast<std::size_t>(i)]->Points;
        points.clear();
        const Int64 count = static_cast<Int64>(samples.size());
        // Clipped to the samples there are; the arithmetic is 64-bit so that the ends
        // SampleIndexOf holds at the 32-bit limits cannot overflow.
        const Int64 s = std::max<Int64>(GetViewStartSample(), 0);
        const Int64 e = std::min<Int64>(GetViewEndSample(), count - 1);
        if (s >= e)
            return;
        // The sample just left of the view, every step-th from the view's
        // first (which a zoomed-in view would otherwise lose at its edge), and
        // the next one of that grid after the view.
        if (s > 0)
            points.push_back(&samples[static_cast<std::size_t>(s - 1)]);
        // Each position is computed from the start and rounded by itself, so rounding errors do
        // not add up. From 0 with a step of 2.5 the samples are 0, 2, 5, 8 and 10.
        double j = static_cast<double>(s);
        for (Int64 k = 1; j <= e; ++k) {
            points.push_back(&samples[static_cast<std::size_t>(j)]);
            j = static_cast<double>(s) + std::nearbyint(static_cast<double>(k) * step);
        }
        // After the loop j is the first grid position past the view. Taking it, where it exists,
        // draws the line on to the right edge instead of ending it inside.
        if (j <= count - 1)
            points.push_back(&samples[static_cast<std::size_t>(j)]);
    }
}

// ---- View commands

void TFPGraf::ZoomAll()
{
    // During a run without auto-zoom FollowRecording moves the view with the newest samples, and a
    // zoom to everything would be undone by its next call.
    if (Recording && !Graph->AutoZoom)
        return;
    double tMin = 1e30, tMax = -1e30, vMin = 1e30, vMax = -1e30;
    for (const auto& samples : Channels)
        for (const RecorderSample& s : samples) {
            tMin = std::min(tMin, s.Time);
            tMax = std::max(tMax, s.Time);
            vMin = std::min(vMin, s.Value);
            vMax = std::max(vMax, s.Value);
        }
    // A constant trace would give a y range of no height. A steady 5 is shown from -99995 to
    // 100005, with the line in the middle.
    if (vMin == vMax) {
        vMin -= 100000;
        vMax += 100000;
    }
    Graph->SetView(tMin, tMax, vMin, vMax);
    Graph->RepaintAll();
}

void TFPGraf::ZoomReset()
{
    ResetView();
}

void TFPGraf::PageRight()
{
    // Goes on by exactly one view width without overlap: 10 to 20 becomes 20 to 30. The y range
    // returns to the stored one.
    const double x0 = Graph->XScale->XMin, x1 = Graph->XScale->XMax;
    ApplyStoredRange(x1, x1 + (x1 - x0));
    Graph->RepaintAll();
}

void TFPGraf::PageLeft()
{
    const double x0 = Graph->XScale->XMin, x1 = Graph->XScale->XMax;
    // The mirror of PageRight: 10 to 20 becomes 0 to 10.
    ApplyStoredRange(x0 - (x1 - x0), x0);
    Graph->RepaintAll();
}

// ---- Commands, menu and hotkeys

void TFPGraf::ExecuteCommand(Integer tag)
{
    // These numbers are shared by the menu rows, the control bar and part of the hotkeys; the web
    // page has its own codes. An unknown number does nothing.
    switch (tag) {
    case 1:
        // A recording starts with empty channels. Playback, code 13, must not clear, as it needs
        // the samples.
        Clear();
        if (OnRecord)
            OnRecord();
        break;
    case 2:
        if (OnStop)
            OnStop();
        Graph->Raster->update();
        break;
    case 3: Clear(); break;
    case 5: ZoomAll(); break;
    case 7: SaveByDialog(); break;
    case 8: LoadByDialog(); break;
    case 6: Graph->PrintWithPreview(); break;
    case 9: EditProperties(); break;
    case 10: Graph->CopyToClipboard(); break;
    case 11: Graph->ZoomYIn(); break;
    case 12: Graph->ZoomYOut(); break;
    case 13:
        if (OnPlay)
            OnPlay();
        break;
    case 14: ZoomReset(); break;
    case 15: PageLeft(); break;
    case 16: PageRight(); break;
    case 17: Graph->ZoomXIn(); break;
    case 18: Graph->ZoomXOut(); break;
    default: break;
    }
}

void TFPGraf::ShowPopupMenu(QPoint globalPos)
{
    const QList<QAction*> items = PopupMenu->actions();
    // Set at each opening, because a run may have started or ended since the last one. Loading
    // would empty the channels the run is filling, and a reset would fight the moving view.
    items[MenuZoomReset]->setEnabled(!Recording);
    items[MenuLoad]->setEnabled(!Recording);
    PopupMenuAt(*PopupMenu, globalPos);
}

void TFPGraf::contextMenuEvent(QContextMenuEvent* event)
{
    ShowPopupMenu(event->globalPos());
}

void TFPGraf::HotkeyPressed(THotkey* hotkey)
{
    QComboBox& combo = *ControlBar->TB_Combo;
    // Actions 0 and 5 are left to the default: 0 is no action, and 5, printing, waits for the
    // key's release.
    switch (hotkey->ActionIndex) {
    case 1: ExecuteCommand(1); break;
    case 2: ExecuteCommand(2); break;
    case 3: ExecuteCommand(13); break;
    case 4: ExecuteCommand(10); break;
    case 6: Graph->ZoomYIn(); break;
    case 7: Graph->ZoomYOut(); break;
    case 8: ZoomAll(); break;
    case 9: ZoomReset(); break;
    case 10: PageRight(); break;
    case 11: PageLeft(); break;
    case 12:
        // Steps through the combo only while it is unlocked and not at its last entry. The index
        // is copied by hand because setCurrentIndex does not send activated.
        if (combo.isEnabled() && combo.currentIndex() < combo.count() - 1) {
            combo.setCurrentIndex(combo.currentIndex() + 1);
            TimebaseIndex = combo.currentIndex();
        }
        break;
    case 13:
        if (combo.isEnabled() && combo.currentIndex() > 0) {
            combo.setCurrentIndex(combo.currentIndex() - 1);
            TimebaseIndex = combo.currentIndex();
        }
        break;
    default: break;
    }
}

void TFPGraf::HotkeyReleased(THotkey* hotkey)
{
    if (hotkey->ActionIndex == 5)
        Graph->PrintDirect();
}

// ---- Graph files

void TFPGraf::SaveGraphFile(const AnsiString& fileName)
{
    TGraphFile file;
    file.TimebaseIndex = TimebaseIndex;
    file.TimeLabel = QStringToAnsi(Graph->TimeLabel->text());
    file.UnitLabel = QStringToAnsi(Graph->UnitLabel->text());
    // The view as it is on the screen, including a zoom in y, not the range from the settings.
    file.XStart = Graph->XScale->XMin;
    file.XEnd = Graph->XScale->XMax;
    file.YStart = Graph->YScale->YMin;
    file.YEnd = Graph->YScale->YMax;
    file.XMinLimit = Graph->XMinLimit;
    file.XMaxLimit = Graph->XMaxLimit;
    file.YMinLimit = Graph->YMinLimit;
    file.YMaxLimit = Graph->YMaxLimit;
    file.Headline = Graph->PrintHeadline;
    file.TimeMode = Graph->TimeMode();
    file.StartZeit = Graph->StartZeit();
    file.Comment = Graph->PrintComment;
    for (Integer i = 0; i < ChannelCount; ++i) {
        const TKurve& curve = *Graph->Curves[static_cast<std::size_t>(i)];
        const auto& samples = Channels[static_cast<std::size_t>(i)];
        file.Traces.push_back({curve.CurveText, curve.CurveName, curve.Color, {samples.begin(), samples.end()}});
    }
    for (const auto& label : Graph->Raster->Annotations)
        file.Annotations.push_back({label->Text(), label->LabelX, label->LabelY, label->PointX, label->PointY});
    // The whole content is built in memory first, so an error while composing it leaves the disk
    // untouched.
    const std::string bytes = WriteGraphFile(file);
    QString reason;
    // A failed write becomes an exception with the system's reason, which the caller must catch,
    // as SaveByDialog does.
    if (!SaveFileBytes(QtFileName(ResolvePath(fileName)), QByteArrayView(bytes.data(), qsizetype(bytes.size())), reason))
        throw EGraphFileError(QStringToAnsi(UnwritableFileText(QtFileName(fileName)) + " (" + reason + ")"));
}

// Returns how many of the file's traces found no channel. Failures come as EGraphFileError;
// LoadGraphFileReporting turns both into messages.
Integer TFPGraf::LoadGraphFile(const AnsiString& fileName)
{
    TNamedFile in(fileName, MaxGraphFileBytes);
    if (in.Error() == EFBIG)
        throw EGraphFileError(ByLanguage<AnsiString>("Die Datei ist zu gro\xDF, um gelesen zu werden (mehr als 512 MB):",
                                                     "The file is too large to be read (more than 512 MB):",
                                                     "Le fichier est trop grand pour \xEAtre lu (plus de 512 Mo) :") +
                              " " + fileName);
    // Builds the exception but does not throw it; an empty reason leaves out the brackets.
    const auto unreadable = [&](const QString& reason) {
        return EGraphFileError(ByLanguage<AnsiString>("Die Datei kann nicht gelesen werden:",
                                                      "The file cannot be read:", "Impossible de lire le fichier :") +
                               " " + fileName + (reason.isEmpty() ? AnsiString() : " (" + QStringToAnsi(reason) + ")"));
    };
    // A device or a directory cannot hold a graph, and the message goes without a system reason.
    if (in.Error() == ENODEV || in.Error() == EISDIR)
        throw unreadable({});
    // A read the disk breaks off is no damaged file.
    QByteArray bytes;
    if (!in.ReadAll(bytes))
        throw unreadable(SystemReason(errno));
    // Read whole before anything changes: a damaged file leaves the recorder.
    return ApplyGraphFile(ParseGraphFile(bytes.toStdString()));
}

Integer TFPGraf::ApplyGraphFile(const TGraphFile& file)
{
    Clear();
    TimebaseIndex = file.TimebaseIndex;
    // Must come before the samples are added: outside playback it clears the recorder when it sets
    // the interval and would take them away again. It also changes the view, so the file's view is
    // set after it.
    SetTimebaseIndex();
    Graph->SetCornerText(*Graph->TimeLabel, file.TimeLabel);
    Graph->SetCornerText(*Graph->UnitLabel, file.UnitLabel);
    Graph->XMinLimit = file.XMinLimit;
    Graph->XMaxLimit = file.XMaxLimit;
    Graph->YMinLimit = file.YMinLimit;
    Graph->YMaxLimit = file.YMaxLimit;
    Graph->PrintHeadline = file.Headline;
    // Older files carry no time mode or start time; the chart then keeps its own.
    if (file.Version >= TGraphFile::TimeModeVersion) {
        Graph->SetTimeMode(file.TimeMode);
        Graph->SetStartZeit(file.StartZeit);
    }
    Graph->SetView(file.XStart, file.XEnd, file.YStart, file.YEnd);
    Graph->PrintComment = file.Comment;
    // Traces beyond the channels are dropped and counted: a file with 6 fills 4 channels and the
    // result is 2.
    const std::size_t kept = std::min<std::size_t>(file.Traces.size(), ChannelCount);
    for (std::size_t i = 0; i < kept; ++i) {
        const TGraphTrace& trace = file.Traces[i];
        TKurve& curve = *Graph->Curves[i];
        curve.CurveText = trace.Text;
        curve.CurveName = trace.Name;
        curve.Color = trace.Color;
        for (const RecorderSample& s : trace.Samples)
            AddSample(static_cast<Integer>(i), s.Time, s.Value);
    }
    for (const TGraphAnnotation& a : file.Annotations)
        Graph->Raster->AddAnnotation(a.Text, a.LabelX, a.LabelY, a.PointX, a.PointY);
    // The view was set while the channels were still empty, so the chart has to be refreshed now
    // that the samples are in.
    Graph->RefreshView();
    return static_cast<Integer>(file.Traces.size() - kept);
}

void TFPGraf::LoadGraphFileReporting(const AnsiString& fileName)
{
    try {
        const Integer skipped = LoadGraphFile(fileName);
        if (skipped > 0) {
            // The file's full number, put together again: 2 skipped and 4 loaded make 6.
            const AnsiString total = std::to_string(skipped + ChannelCount);
            // The French text is split after \xE9 because a hexadecimal escape takes every hex
            // digit that follows, and the next letter is an 'e'. Some captions in EditProperties
            // are split for the same reason.
            ShowMessage(ByLanguage<AnsiString>(
                "Die Datei enth\xE4lt " + total + " Kurven; nur die ersten 4 wurden geladen.",
                "The file holds " + total + " traces; only the first 4 were loaded.",
                "Le fichier contient " + total + " courbes ; seules les 4 premi\xE8res ont \xE9t\xE9 charg\xE9" "es."));
        }
    } catch (const EGraphFileError& error) {
        MessageBox(error.what(), QStringToAnsi(QApplication::applicationDisplayName()), MB_OK | MB_ICONERROR,
                   fileName);
    }
}

void TFPGraf::SaveByDialog()
{
    TFileDialog dialog;
    dialog.Kind = TFileDialogKind::Save;
    dialog.Filter = GraphFilter();
    dialog.DefaultExt = "GRF";
    const AnsiString name = ExecuteFileDialog(dialog);
    // An empty name means that no file was chosen, so nothing is written.
    if (name.empty())
        return;
    try {
        SaveGraphFile(name);
    } catch (const EGraphFileError& error) {
        MessageBox(error.what(), QStringToAnsi(QApplication::applicationDisplayName()), MB_OK | MB_ICONERROR);
    }
}

void TFPGraf::LoadByDialog()
{
    TFileDialog dialog;
    dialog.Kind = TFileDialogKind::Open;
    dialog.Filter = GraphFilter();
    dialog.DefaultExt = "GRF";
    const AnsiString name = ExecuteFileDialog(dialog);
    if (!name.empty())
        LoadGraphFileReporting(name);
}

// ---- The record

void TFPGraf::WriteData(TStream& stream, TWriter& writer)
{
    // The order and width of the values are the record's format. ReadData takes them in the same
    // order, so a new value goes at the end, with a version check there, as TimeWindow has.
    TFP_Element::WriteData(stream, writer);
    const Integer f = FrameWidth();
    // The size is stored without the frame, and ReadData adds the frame again: 320 with a frame of
    // 2 is written as 316 and read back as 320.
    WriteRawWord(writer, width() - 2 * f);
    WriteRawWord(writer, height() - 2 * f);
    WriteRawReal48(writer, SampleInterval);
    WriteRawReal48(writer, YRangeLow);
    WriteRawReal48(writer, YRangeHigh);
    WriteShortString(writer, YRangeUnit, 11);
    WriteRawByte(writer, Graph->SoftScrolling ? 1 : 0);
    WriteRawWord(writer, TimebaseIndex);
    writer.WriteBoolean(Graph->AutoZoom);
    for (const auto& curve : Graph->Curves)
        writer.WriteInteger(static_cast<Integer>(curve->Color));
    WriteChartColours(writer);
    for (const auto& curve : Graph->Curves)
        WriteNamedInteger(writer, "PenWidth", curve->PenWidth);
    writer.WriteString(FilePrefix);
    writer.WriteString(ImportFile);
    writer.WriteBoolean(OverwriteFile);
    writer.WriteBoolean(BedienteilSichtbar);
    WriteNamedInteger(writer, "TimeAxis", Graph->TimeMode());
    Graph->TPrintLayout::Write(writer);
    writer.WriteFloat(TimeWindow);
}

void TFPGraf::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    const Integer w = ReadRawExtent(reader);
    const Integer h = ReadRawExtent(reader);
    // Assigned directly, not through SetSampleInterval, so reading a record neither calls the
    // callback nor restarts anything.
    SampleInterval = StoredInterval(ReadRawReal48(reader));
    YRangeLow = ReadRawReal48(reader);
    YRangeHigh = ReadRawReal48(reader);
    YRangeUnit = ReadShortString(reader, 11);
    Graph->SoftScrolling = ReadRawByte(reader) != 0;
    // Read as a signed number, so a negative index comes through as such and counts as no entry.
    // In an old record 0 stands for what is now entry 6.
    TimebaseIndex = ReadRawSmallInt(reader);
    // Old records counted the sampling entries from "100 ms".
    if (version < fvPages)
        TimebaseIndex += 6;
    // The entry is shown but, as one chosen in the combo, takes effect at the
    // next REC or PLAY: the stored interval stays, so that the record reads
    // back as it was written (a new element keeps 0.1 s beside "1 ms").
    if (HasTimebaseEntry())
        ControlBar->TB_Combo->setCurrentIndex(TimebaseIndex);
    const Integer f = FrameWidth();
    SetBounds(x(), y(), w + 2 * f, h + 2 * f);
    // Shorter, older records end before these values; the element then keeps what it had.
    if (version >= fvLooks) {
        Graph->AutoZoom = reader.ReadBoolean();
        for (const auto& curve : Graph->Curves)
            curve->Color = static_cast<TColor>(reader.ReadInteger());
        ReadChartColours(reader);
        // A pen wider than any trace needs would only hide the chart.
        for (const auto& curve : Graph->Curves)
            curve->PenWidth = std::clamp(reader.ReadInteger(), 0, 10);
        FilePrefix = reader.ReadString();
        ImportFile = ResolveDataFile(reader.ReadString());
        OverwriteFile = reader.ReadBoolean();
        SetBedienteilSichtbar(reader.ReadBoolean());
        // Read before it is judged, so that the reader stands at the next value even when the mode
        // is unknown and ignored.
        const Integer mode = reader.ReadInteger();
        if (mode >= tmNone && mode <= tmUhrzeit)
            Graph->SetTimeMode(static_cast<Byte>(mode));
        Graph->TPrintLayout::Read(reader);
    }
    if (version >= fvTimeWindow)
        TimeWindow = static_cast<double>(reader.ReadFloat());
    Graph->SetCornerText(*Graph->UnitLabel, YRangeUnit);
    // Comes last because it needs the y range and the time window just read.
    ResetView();
}

// ---- Settings

void TFPGraf::ResetView()
{
    // A time window shows its span from 0; without one the x range stays and only y goes back.
    // Unlike Clear, this keeps the samples.
    if (TimeWindow > 0)
        ApplyStoredRange(0, TimeWindow);
    else
        ApplyStoredRange(Graph->XScale->XMin, Graph->XScale->XMax);
    Graph->RepaintAll();
}

Integer TFPGraf::EditProperties()
{
    TDefault_Dlg& dlg = SettingsSheet();
    TPropScrollbox& props = *dlg.Props;
    props.AddCaption(Translate("Bereich"));
    AnsiString low = FloatToText(YRangeLow), high = FloatToText(YRangeHigh), unit = YRangeUnit;
    props.AddRange(Translate("Bereich"), low, high, 0, IsFloatText);
    props.AddEdit(Translate("Einheit"), unit, 10, 64);

    props.AddCaption(Translate("Zeitbasis"));
    // The rows edit local copies, so leaving the dialog without OK keeps these settings as they
    // were.
    Integer timebase = TimebaseIndex;
    std::vector<AnsiString> timebaseNames;
    for (const TTimebase& entry : Timebases)
        timebaseNames.push_back(entry.Caption);
    props.AddCombo(Translate("Abtastrate"), timebase, timebaseNames, 120);
    // The row's index is the time mode less one: plain numbers (a loaded
    // graph file's mode) show no entry and stay so.
    Integer display = Graph->TimeMode() - 1;
    props.AddCombo(Translate("Anzeige"), display,
                   {ByLanguage<AnsiString>("Relativ", "Relative", "Relatif"),
                    ByLanguage<AnsiString>("Absolut", "Absolute", "Absolu")},
                   120);
    AnsiString window = FloatToText(TimeWindow);
    props.AddNumber(Translate("Zeitfenster") + " [s]", window, 10, 64, IsFloatText);

    std::array<TColor, ChannelCount> colours{};
    std::array<Integer, ChannelCount> pens{};
    props.AddCaption(Translate("Farbe"));
    for (Integer k = 0; k < ChannelCount; ++k) {
        colours[std::size_t(k)] = Graph->Curves[std::size_t(k)]->Color;
        props.AddColor(Translate("Kanal") + " " + std::to_string(k + 1), colours[std::size_t(k)]);
    }
    props.AddCaption(Translate("Stiftbreite"));
    for (Integer k = 0; k < ChannelCount; ++k) {
        pens[std::size_t(k)] = Graph->Curves[std::size_t(k)]->PenWidth;
        props.AddSpin(Translate("Kanal") + " " + std::to_string(k + 1), pens[std::size_t(k)], 0, 10, 64);
    }
    TChartColours chart;
    AddChartColourRows(props, chart);

    props.AddCaption(Translate("Export"));
    AnsiString prefix = FilePrefix, import = ImportFile;
    bool overwrite = OverwriteFile;
    props.AddEdit(Translate("Dateipr\xE4" "fix"), prefix, 0, 120);
    props.AddCheck(Translate("Datei \xFC" "berschreiben"), overwrite);
    props.AddCaption(Translate("Import"));
    props.AddFile(Translate("Datei"), import, 0, 200, GraphFilter(), "GRF");

    AddHotkeyRows(props);
    bool softScrolling = Graph->SoftScrolling, autoZoom = Graph->AutoZoom;
    // The two switches are captured by reference and written while the dialog runs, so they must
    // live until after this call.
    const Integer result = ShowSettings(dlg, [&](TPropScrollbox& options) {
        options.AddCheck("Soft-Scrolling", softScrolling);
        options.AddCheck("Auto-Zoom", autoZoom);
    }, {.Width = 200, .AdjustableRow = false});
    if (result != mrOk)
        return result;

    // Undoes the shift by one: a row left without an entry, -1, becomes mode 0 again. The clamp
    // keeps the value valid before it is cut to a byte.
    Graph->SetTimeMode(static_cast<Byte>(std::clamp(display + 1, Integer(tmNone), Integer(tmUhrzeit))));
    for (Integer k = 0; k < ChannelCount; ++k) {
        Graph->Curves[std::size_t(k)]->Color = colours[std::size_t(k)];
        Graph->Curves[std::size_t(k)]->PenWidth = pens[std::size_t(k)];
    }
    ApplyChartColours(chart);
    FilePrefix = prefix;
    OverwriteFile = overwrite;
    ImportFile = import;
    Graph->SoftScrolling = softScrolling;
    Graph->AutoZoom = autoZoom;
    // Only a real change is applied, because SetTimebaseIndex empties the recorder or restarts a
    // run; changing just a colour must not cost the samples.
    if (timebase != TimebaseIndex) {
        TimebaseIndex = timebase;
        SetTimebaseIndex();
    }
    YRangeUnit = AnsiLeftStr(unit, 10);
    YRangeLow = static_cast<double>(EditedFloat(YRangeLow, low));
    YRangeHigh = static_cast<double>(EditedFloat(YRangeHigh, high));
    TimeWindow = static_cast<double>(EditedFloat(TimeWindow, window));
    Graph->SetCornerText(*Graph->UnitLabel, YRangeUnit);
    // Last, so that the chart shows the new range and time window together.
    ResetView();
    return result;
}

// ---- Run-time state

namespace {

// Used for the completeness check and for declaring the keys. SaveState and LoadState spell the
// names out again, so a new key has to be added in all three places.
const char* const StateKeys[] = {"yRangeLow", "yRangeHigh", "yRangeUnit", "TimebaseIndex",
                                 "Softscroll", "Autozoom",  "Controls"};

} // namespace

void TFPGraf::SaveState(TCustomIniFile& file, const AnsiString& prefix)
{
    const AnsiString section = StateSection(prefix);
    file.WriteFloat(section, "yRangeLow", YRangeLow);
    file.WriteFloat(section, "yRangeHigh", YRangeHigh);
    file.WriteString(section, "yRangeUnit", YRangeUnit);
    file.WriteInteger(section, "TimebaseIndex", TimebaseIndex);
    file.WriteBool(section, "Softscroll", Graph->SoftScrolling);
    file.WriteBool(section, "Autozoom", Graph->AutoZoom);
    file.WriteBool(section, "Controls", BedienteilSichtbar);
}

bool TFPGraf::LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly)
{
    const AnsiString section = StateSection(prefix);
    // Only asks whether the section is complete: one absent key gives false, and nothing in the
    // element changes.
    if (checkOnly)
        return std::all_of(std::begin(StateKeys), std::end(StateKeys),
                           [&](const char* key) { return file.ValueExists(section, key); });
    // Works once: after an import the next load is skipped but reported as done. Loading would run
    // SetTimebaseIndex, which outside playback would clear the imported samples.
    if (ImportLoaded) {
        ImportLoaded = false;
        return true;
    }
    // The current value is the default, so a key the file does not have leaves its setting alone.
    YRangeLow = file.ReadFloat(section, "yRangeLow", YRangeLow);
    YRangeHigh = file.ReadFloat(section, "yRangeHigh", YRangeHigh);
    YRangeUnit = AnsiLeftStr(file.ReadString(section, "yRangeUnit", YRangeUnit), 10);
    TimebaseIndex = file.ReadInteger(section, "TimebaseIndex", TimebaseIndex);
    Graph->SoftScrolling = file.ReadBool(section, "Softscroll", Graph->SoftScrolling);
    Graph->AutoZoom = file.ReadBool(section, "Autozoom", Graph->AutoZoom);
    SetBedienteilSichtbar(file.ReadBool(section, "Controls", BedienteilSichtbar));
    // Turns the index just read into the sample interval; with the recorder not playing it also
    // clears the samples.
    SetTimebaseIndex();
    Graph->SetCornerText(*Graph->UnitLabel, YRangeUnit);
    ApplyStoredRange(Graph->XScale->XMin, Graph->XScale->XMax);
    Graph->RepaintAll();
    return true;
}

void TFPGraf::DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const
{
    for (const char* key : StateKeys)
        keys.Add(StateSection(prefix), {key});
}

// ---- Web page

namespace {

// The control bar's buttons on the image map with their action codes.
struct TWebButton {
    // A pointer to member, so that one constant table serves every element with its own control
    // bar.
    QToolButton* TYT_Control::*Button;
    Byte Code;
};
// These codes are not ExecuteCommand's numbers: 6 presses the start button here but prints there.
const TWebButton WebButtons[] = {
    {&TYT_Control::SB_Start, 6},      {&TYT_Control::SB_Stop, 7},        {&TYT_Control::SB_Play, 13},
    {&TYT_Control::SB_ZoomPlus, 4},   {&TYT_Control::SB_ZoomMinus, 5},   {&TYT_Control::sb_ZoomReset, 3},
    {&TYT_Control::SB_ZoomAll, 11},   {&TYT_Control::sb_PagePlus, 10},   {&TYT_Control::sb_PageMinus, 9},
    {&TYT_Control::sb_ZoomXPlus, 14}, {&TYT_Control::sb_ZoomXMinus, 15},
};
// Must differ from the codes in WebButtons, since WebAction tests it first and a table entry with
// the same code would not be reached.
constexpr Byte CornerButtonCode = 16;

} // namespace

void TFPGraf::WriteHtmlBody(THtmlLines& lines)
{
    WriteHtmlControls(lines);
}

void TFPGraf::WriteHtmlControls(THtmlLines& lines)
{
    BeginImageMap(*this, lines);
    // A hidden bar gets no areas, as its buttons are not in the picture.
    if (BedienteilSichtbar)
        for (const TWebButton& entry : WebButtons) {
            const QToolButton& button = *(ControlBar->*entry.Button);
            lines.push_back(HtmlAreaRect(entry.Code, ControlRectInElement(button), QStringToAnsi(button.toolTip())));
        }
    // Offered even when the bar is hidden, since this button brings it back.
    lines.push_back(HtmlAreaRect(CornerButtonCode, ControlRectInElement(*ControlsButton),
                                 QStringToAnsi(ControlsButton->toolTip())));
    // Covers the whole element and therefore comes last: where areas of an image map overlap, the
    // browser takes the first one listed.
    lines.push_back(HtmlAreaRect(1, Rect(0, 0, width(), height()), Hint()));
    lines.push_back("</map>");
}

void TFPGraf::WriteHtmlDetails(THtmlLines& lines)
{
    WriteHtmlTitle(lines);
    lines.push_back("</BR>");
    lines.push_back("<form action=\"/Submit\">");
    // The letter T marks the values of this list; WebSetValue recognises them by it.
    HtmlSelectFromCombo(lines, *ControlBar->TB_Combo, 'T');
    lines.push_back("</BR>");
    lines.push_back("<input type=\"submit\" value=\"" + Translate("Absenden") + "\">");
    lines.push_back(WebActionKeyField() + "</form>");
}

void TFPGraf::WebAction(Byte code)
{
    if (code == CornerButtonCode) {
        ControlsButton->click();
        return;
    }
    // The real button is clicked, so the web page takes the same path as the mouse, and a disabled
    // button ignores it.
    for (const TWebButton& entry : WebButtons)
        if (entry.Code == code) {
            (ControlBar->*entry.Button)->click();
            return;
        }
    TFP_Element::WebAction(code);
}

void TFPGraf::WebSetValue(const AnsiString& value)
{
    // A browser's value: "T" and the entry's number (0 when it does not
    // convert); an entry outside the table is ignored.
    if (!value.empty() && value[0] == 'T')
        if (const std::optional<int> index = WebListEntry(value, *ControlBar->TB_Combo)) {
            // The index is stored by hand, as setCurrentIndex does not send activated. As with a
            // choice in the combo, the sample interval is not touched here.
            ControlBar->TB_Combo->setCurrentIndex(*index);
            TimebaseIndex = *index;
        }
    update();
}
