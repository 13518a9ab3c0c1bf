/*
 * Keeps one sample per pixel column of the plot and hands the chart a curve of pointers into those
 * samples. AddPoint picks the column from x, overwrites what it held and has RebuildTrace collect
 * the pointers anew. The range and unit fields are the settings: the dialog, the state file and
 * the record write them, then ShowUnits and ApplyRanges pass them to the chart. Zooming in the
 * chart leaves these fields alone, so Clear can return to the set view. The columns depend on the
 * plot's width and the x range, so a new width starts an empty plot at the next point.
 */
#include "panel/instruments/FP_XY.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/Hotkey.h"
#include "engine/Language.h"
#include "engine/StateKeys.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiText.h"
#include "platform/Clock.h"
#include "platform/Colors.h"
#include "platform/FileHeader.h"
#include "platform/IniFile.h"
#include "platform/PopupMenu.h"
#include "platform/Stream.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr TColor TraceRed = 0x0000FF;
// Red is the low byte and green the next, so both at full give yellow.
constexpr TColor MarkerYellow = 0x00FFFF;

struct TMenuRow {
    const char* Caption[3];   // German, English, French; nullptr: a separator
    // Handed to ExecuteCommand; the separators' 0 never gets there, because they create no action.
    Integer Tag;
};

// The order matches the ActionIndex cases below: 1 clears, 2 asks for a point, 3 copies, 4 prints.
const char* const HotkeyActionNames[] = {" ---", "= RST", "= ADD", "= CPY", "= PRT"};
// The keys SaveState writes. LoadState's check asks for all of them and DeclareStateKeys lists
// them, so a new key belongs here as well.
const char* const StateKeys[] = {"yRangeLow", "yRangeHigh", "yRangeUnit", "xRangeLow", "xRangeHigh", "xRangeUnit"};

// The pen: a yellow circle, the plot shining through its corners.
class TPenMarker : public QWidget {
public:
    explicit TPenMarker(QWidget* parent) : QWidget(parent)
    {
        setObjectName("PenMarker");
        // Clicks and drags on the marker reach the plot beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(TFPXY::PenMarkerSize, TFPXY::PenMarkerSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(ColorToQColor(MarkerYellow));
        // Half a pixel in on each side: at size 8 the outline runs from 0.5 to 7.5, so the pen of
        // width 1 is not cut off.
        painter.drawEllipse(QRectF(0.5, 0.5, width() - 1, height() - 1));
    }
};

} // namespace

TFPXY::TFPXY()
{
    SetHint(ByLanguage<AnsiString>("XY-Schreiber", "XY-Plotter", "Plotteur-XY"));
    Graph->SetTimeMode(tmNone);
    // Clear and RebuildTrace take this curve as Curves[0].
    Graph->AddCurve().Color = TraceRed;
    Graph->Raster->NoZoomRect = true;
    // A child of the plot panel, so its position counts from the plot's corner and the panel clips
    // it.
    PenMarker = new TPenMarker(Graph->PlotPanel);
    PenMarker->raise();
    PopupMenu = new QMenu(this);
    const TMenuRow rows[] = {
        {{"Reset", "Reset", "Reset"}, 1},
        {{nullptr, nullptr, nullptr}, 0},
        {{"", "", ""}, 4},
        {{nullptr, nullptr, nullptr}, 0},
        {{"Drucken...", "Print...", "Imprimer..."}, 2},
        {{"Zwischenablage", "Clipboard", "Presse-papiers"}, 3},
    };
    for (const TMenuRow& row : rows) {
        if (!row.Caption[0]) {
            PopupMenu->addSeparator();
            continue;
        }
        // Entry 4 takes its caption from Translate, not from its row.
        const AnsiString caption = row.Tag == 4 ? Translate("Eigenschaften") + "..." : AnsiString(row.Caption[LanguageChoice()]);
        QAction* item = PopupMenu->addAction(AnsiToQString(caption));
        // The tag is copied into the handler, because the rows are gone when the constructor
        // returns.
        connect(item, &QAction::triggered, this, [this, tag = row.Tag] { ExecuteCommand(tag); });
    }
    for (const char* name : HotkeyActionNames)
        ExtraList.push_back(name);
    CreateHotkeys(HotkeyCount);
    setMinimumSize(115, 92);
    resize(320, 192);
    SetHintergrundFarbe(0xFFFFFF);
    ShowUnits();
    Graph->SetStartZeit(Now());
    LayoutParts();
    // Laid on after LayoutParts, when the chart has its size. Slots is still empty here; the first
    // AddPoint notices the difference in width and builds it.
    Graph->SetView(XRangeLow, XRangeHigh, YRangeLow, YRangeHigh);
}

// ---- Layout and look

void TFPXY::LayoutParts()
{
    const Integer f = FrameWidth();
    Graph->setGeometry(f, f, std::max(width() - 2 * f, 0), std::max(height() - 2 * f, 0));
    // Called directly, since Qt holds back the resize event of a widget that is not shown yet, and
    // ColumnCount needs the panel's real width.
    Graph->ApplySize();
    PenMarker->raise();
}

void TFPXY::SizeChanged()
{
    // The slots are not touched here; the old trace stays until the next AddPoint finds another
    // width.
    LayoutParts();
}

void TFPXY::ShowUnits()
{
    Graph->SetCornerText(*Graph->UnitLabel, YRangeUnit);
    Graph->SetCornerText(*Graph->TimeLabel, XRangeUnit);
}

// SetView can refuse the ranges, for instance a span of 0; the chart then keeps its former view
// although the fields hold the new values.
void TFPXY::ApplyRanges()
{
    Graph->SetView(XRangeLow, XRangeHigh, YRangeLow, YRangeHigh);
    Graph->RepaintAll();
}

// ---- Points

Integer TFPXY::ColumnCount() const
{
    return Graph->PlotPanel->width();
}

// With -10..10 on 200 columns a column is 0.1 wide, and column 50 starts at -5. There must be at
// least one column; Clear calls this inside a loop over the columns, so that holds.
double TFPXY::ColumnToX(Integer column) const
{
    return (XRangeHigh - XRangeLow) / ColumnCount() * column + XRangeLow;
}

Integer TFPXY::XToColumn(double x) const
{
    const Integer n = ColumnCount();
    // An x range of no width, or a plot without columns, has no column for
    // any point; a value that is no number lies in none.
    if (n <= 0 || !(XRangeHigh > XRangeLow) || !(x >= XRangeLow && x <= XRangeHigh))
        return -1;
    // Rounds to the nearest column edge: on 200 columns over -10..10, x = -4.96 gives 50.4 and so
    // column 50. The upper end, x = 10, gives 200, one past the last column, so a caller must
    // compare the result with ColumnCount.
    return static_cast<Integer>(std::nearbyint((x - XRangeLow) / ((XRangeHigh - XRangeLow) / n)));
}

void TFPXY::Clear()
{
    // The curve points into Slots, so its pointers go before the slots do.
    Graph->Curves[0]->Points.clear();
    Slots.clear();
    SlotUsed.clear();
    const Integer n = ColumnCount();
    for (Integer i = 0; i < n; ++i) {
        Slots.push_back({ColumnToX(i), 0});
        SlotUsed.push_back(false);
    }
    Graph->Raster->ClearAnnotations();
    RebuildTrace();
    ApplyRanges();
}

void TFPXY::AddPoint(double x, double y)
{
    // The width changes with the element's size and with the width of the value axis labels. A
    // column then stands for another x, so the old points cannot be kept.
    if (static_cast<std::size_t>(std::max(ColumnCount(), 0)) != Slots.size())
        Clear();
    const Integer c = XToColumn(x);
    if (c < 0 || c >= ColumnCount())
        return;
    const auto column = static_cast<std::size_t>(c);
    if (SlotUsed[column] && Slots[column].Value == y)
        return;
    // The exact x is kept, not the column's edge. Within one x range a higher column never holds a
    // smaller x, so the trace stays in ascending order.
    Slots[column] = {x, y};
    SlotUsed[column] = true;
    RebuildTrace();
    Graph->Raster->update();
}

// Must run whenever Slots has been refilled, since the curve holds addresses of its elements.
// Going by column gives the ascending x that the binary search in TKurve::Paint needs.
void TFPXY::RebuildTrace()
{
    auto& points = Graph->Curves[0]->Points;
    points.clear();
    for (std::size_t i = 0; i < Slots.size(); ++i)
        if (SlotUsed[i])
            points.push_back(&Slots[i]);
}

void TFPXY::MovePenMarker(double x, double y)
{
    const Integer px = Graph->Raster->ValueToX(x), py = Graph->Raster->ValueToY(y);
    // Off the plot (or no number): the marker waits out of sight.
    if (px == OffScaleX || py == OffScaleY) {
        PenMarker->move(-2 * PenMarkerSize, -2 * PenMarkerSize);
        return;
    }
    // Keeps far positions near the plot but hidden: on a plot 200 wide, px is held between -16 and
    // 208, both of which put the marker outside the panel.
    const Integer left = std::clamp(px, -2 * PenMarkerSize, Graph->PlotPanel->width() + PenMarkerSize);
    const Integer top = std::clamp(py, -2 * PenMarkerSize, Graph->PlotPanel->height() + PenMarkerSize);
    // A value at pixel 100 puts the marker's left edge at 98.
    PenMarker->move(left - PenMarkerSize / 2 + 2, top - PenMarkerSize / 2 + 2);
}

void TFPXY::ClearContents()
{
    Clear();
}

// ---- Commands, menu and hotkeys

void TFPXY::ExecuteCommand(Integer tag)
{
    switch (tag) {
    case 1: Clear(); break;
    case 2: Graph->PrintWithPreview(); break;
    case 3: Graph->CopyToClipboard(); break;
    case 4: EditProperties(); break;
    default: break;
    }
}

void TFPXY::contextMenuEvent(QContextMenuEvent* event)
{
    PopupMenuAt(*PopupMenu, event->globalPos());
}

void TFPXY::HotkeyPressed(THotkey* hotkey)
{
    switch (hotkey->ActionIndex) {
    case 1: Clear(); break;
    case 2:
        // Calling an empty std::function would throw.
        if (OnAddPoint)
            OnAddPoint();
        break;
    case 3: Graph->CopyToClipboard(); break;
    default: break;
    }
}

void TFPXY::HotkeyReleased(THotkey* hotkey)
{
    // Printing waits for the key's release and uses the stored print settings without a preview.
    if (hotkey->ActionIndex == 4)
        Graph->PrintDirect();
}

// ---- Settings

Integer TFPXY::EditProperties()
{
    TDefault_Dlg& dlg = SettingsSheet();
    TPropScrollbox& props = *dlg.Props;
    // The rows edit these text copies, so leaving without OK changes no range or unit.
    AnsiString xLow = FloatToText(XRangeLow), xHigh = FloatToText(XRangeHigh), xUnit = XRangeUnit;
    AnsiString yLow = FloatToText(YRangeLow), yHigh = FloatToText(YRangeHigh), yUnit = YRangeUnit;
    props.AddCaption(Translate("Bereich") + " X");
    props.AddRange(Translate("Bereich"), xLow, xHigh, 0, IsFloatText);
    props.AddEdit(Translate("Einheit"), xUnit, 10, 64);
    props.AddCaption(Translate("Bereich") + " Y");
    props.AddRange(Translate("Bereich"), yLow, yHigh, 0, IsFloatText);
    props.AddEdit(Translate("Einheit"), yUnit, 10, 64);
    TChartColours chart;
    AddChartColourRows(props, chart);
    AddHotkeyRows(props);
    const Integer result = ShowSettings(dlg, {}, {.Width = 140, .AdjustableRow = false});
    if (result != mrOk)
        return result;
    ApplyChartColours(chart);
    XRangeUnit = AnsiLeftStr(xUnit, 10);
    YRangeUnit = AnsiLeftStr(yUnit, 10);
    XRangeLow = static_cast<double>(EditedFloat(XRangeLow, xLow));
    XRangeHigh = static_cast<double>(EditedFloat(XRangeHigh, xHigh));
    YRangeLow = static_cast<double>(EditedFloat(YRangeLow, yLow));
    YRangeHigh = static_cast<double>(EditedFloat(YRangeHigh, yHigh));
    ShowUnits();
    ApplyRanges();
    // The old points belong to the old ranges, so the slots are built again from the new ones.
    Clear();
    return result;
}

// ---- Run-time state

void TFPXY::SaveState(TCustomIniFile& file, const AnsiString& prefix)
{
    const AnsiString section = StateSection(prefix);
    // The set ranges are stored, not the view zoomed to in the chart.
    file.WriteFloat(section, "yRangeLow", YRangeLow);
    file.WriteFloat(section, "yRangeHigh", YRangeHigh);
    file.WriteString(section, "yRangeUnit", YRangeUnit);
    file.WriteFloat(section, "xRangeLow", XRangeLow);
    file.WriteFloat(section, "xRangeHigh", XRangeHigh);
    file.WriteString(section, "xRangeUnit", XRangeUnit);
}

bool TFPXY::LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly)
{
    const AnsiString section = StateSection(prefix);
    // The check reads no value and changes nothing; it fails if one key is absent.
    if (checkOnly)
        return std::all_of(std::begin(StateKeys), std::end(StateKeys),
                           [&](const char* key) { return file.ValueExists(section, key); });
    // The present value is the default, so an absent key leaves its field as it is.
    YRangeLow = file.ReadFloat(section, "yRangeLow", YRangeLow);
    YRangeHigh = file.ReadFloat(section, "yRangeHigh", YRangeHigh);
    YRangeUnit = AnsiLeftStr(file.ReadString(section, "yRangeUnit", YRangeUnit), 10);
    XRangeLow = file.ReadFloat(section, "xRangeLow", XRangeLow);
    XRangeHigh = file.ReadFloat(section, "xRangeHigh", XRangeHigh);
    XRangeUnit = AnsiLeftStr(file.ReadString(section, "xRangeUnit", XRangeUnit), 10);
    ShowUnits();
    ApplyRanges();
    return true;
}

void TFPXY::DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const
{
    for (const char* key : StateKeys)
        keys.Add(StateSection(prefix), {key});
}

// ---- The record

void TFPXY::WriteData(TStream& stream, TWriter& writer)
{
    // ReadData must read the same fields in the same order. The plotted points are not part of the
    // record.
    TFP_Element::WriteData(stream, writer);
    const Integer f = FrameWidth();
    // The size inside the frame; ReadData adds the frame on both sides again.
    WriteRawWord(writer, width() - 2 * f);
    WriteRawWord(writer, height() - 2 * f);
    WriteRawReal48(writer, YRangeLow);
    WriteRawReal48(writer, YRangeHigh);
    WriteShortString(writer, YRangeUnit, 11);
    WriteRawReal48(writer, XRangeLow);
    WriteRawReal48(writer, XRangeHigh);
    WriteShortString(writer, XRangeUnit, 11);
    WriteChartColours(writer);
    Graph->TPrintLayout::Write(writer);
}

void TFPXY::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    const Integer w = ReadRawExtent(reader);
    const Integer h = ReadRawExtent(reader);
    YRangeLow = ReadRawReal48(reader);
    YRangeHigh = ReadRawReal48(reader);
    YRangeUnit = ReadShortString(reader, 11);
    XRangeLow = ReadRawReal48(reader);
    XRangeHigh = ReadRawReal48(reader);
    XRangeUnit = ReadShortString(reader, 11);
    ShowUnits();
    const Integer f = FrameWidth();
    SetBounds(x(), y(), w + 2 * f, h + 2 * f);
    // Older records hold neither colours nor print layout, and reading them here would run into
    // the data that follows.
    if (version >= fvLooks) {
        ReadChartColours(reader);
        Graph->TPrintLayout::Read(reader);
    }
    ApplyRanges();
}
