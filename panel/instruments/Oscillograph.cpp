/*
 * Shows and prints two channels of samples as an oscilloscope picture of ten by ten divisions.
 * Samples are kept in volts and turned into pixels only on drawing, so a new range or size needs
 * no new data. StoreSample normally changes just a narrow band of the screen's back buffer;
 * Invalidate or a resize marks the buffer stale, and the next paint rebuilds it through
 * OnDrawWhole and DrawScreen. LastIndex, shared by both channels, marks where the running sweep
 * meets the previous one. The printout uses the same trace drawing with its own grid and colours.
 */
#include "panel/instruments/Oscillograph.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "engine/TermTable.h"
#include "panel/framework/DisplayThrottle.h"
#include "platform/AnsiText.h"
#include "platform/Colors.h"
#include "platform/Fonts.h"
#include "platform/Utf8Literal.h"

#include <QComboBox>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// This table and the next go by the index of CB_TimeBase and have to stay in step: entry 6 is "100
// ms" here and 100 below.
const char* const TimebaseCaptions[TOscillograph::TimebaseCount] = {
    "1 ms", "2 ms", "5 ms", "10 ms", "20 ms", "50 ms", "100 ms", "200 ms", "500 ms", "1 s", "2 s", "5 s", "10 s"};
constexpr Integer TimebaseMs[TOscillograph::TimebaseCount] = {1,   2,   5,    10,   20,   50,   100,
                                                              200, 500, 1000, 2000, 5000, 10000};

struct TStyleColors {
    TColor Screen, Trace, Printed;
};
// Indexed by the style's value, so the rows follow the order of TFarbStil. Colours are 0xBBGGRR:
// the first row is an aqua trace on dark blue, printed in blue.
constexpr TStyleColors StyleColors[] = {
    {0x800000, 0xFFFF00, 0xFF0000}, {0x646400, 0x00FF00, 0x008000}, {0x006262, 0x00FFFF, 0x008080}};

const TStyleColors& Colors(TFarbStil style)
{
    return StyleColors[style >= fsBlue && style <= fsYellow ? style : fsBlue];
}

// "1 µV" .. "100 kV": the range rule's values with their unit prefixes.
QString RangeCaption(Integer index)
{
    // Steps of 1, 2, 5 per power of ten, with a new unit after three powers. Index 16: power 5,
    // unit 1 (mV), digit 2 times 100, so "200 mV", matching the 0.2 V of RangeIndexToVolts.
    // Indexes 0 to 35 stay within Units.
    static const char* const Units[] = {"\xC2\xB5V"_utf8, "mV", "V", "kV"};
    const Integer digits[] = {1, 2, 5};
    Integer power = index / 3;   // 10^(power - 6) volts times the digit
    const Integer unit = power / 3;
    Integer value = digits[index % 3];
    for (Integer k = 0; k < power % 3; ++k)
        value *= 10;
    return QString::number(value) + QLatin1Char(' ') + QString::fromUtf8(Units[unit]);
}

// Aqua on black, the look of the instrument lists.
QComboBox* MakeList(QWidget* parent, const char* name, const QString& hint)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setToolTip(hint);
    SetListColours(*combo);
    QFont font(QString::fromLatin1(ArialFamily));
    font.setPixelSize(11);
    combo->setFont(font);
    return combo;
}

QGroupBox* MakeGroup(QWidget* parent, const char* name, const char* caption)
{
    auto* group = new QGroupBox(QString::fromLatin1(caption), parent);
    group->setObjectName(QString::fromLatin1(name));
    QFont font(QString::fromLatin1(ArialFamily));
    font.setPixelSize(11);
    group->setFont(font);
    return group;
}

// drawText puts the baseline at y; the ascent is added so that y is the top of the text. The
// metrics are those of the painter's device, as a printer's can differ from the screen's.
void TextAt(QPainter& painter, int x, int y, const QString& text)
{
    painter.drawText(QPoint(x, y + QFontMetrics(painter.font(), painter.device()).ascent()), text);
}

QFont PrintFont(int pixels, bool bold)
{
    QFont font(QString::fromLatin1(ArialFamily));
    font.setPixelSize(std::max(pixels, 1));
    font.setBold(bold);
    return font;
}

} // namespace

// ---- The screen

QImage& TScopeScreen::ValidBuffer()
{
    const QSize size(std::max(width(), 1), std::max(height(), 1));
    if (Buffer.size() != size) {
        Buffer = QImage(size, QImage::Format_RGB32);
        BufferValid = false;
    }
    if (!BufferValid) {
        TCanvas canvas(&Buffer);
        if (OnDrawWhole)
            OnDrawWhole(canvas, Rect(0, 0, size.width(), size.height()));
        BufferValid = true;
    }
    return Buffer;
}

void TScopeScreen::Invalidate()
{
    // Only marks the buffer as stale; several calls before the next paint cost one redraw.
    BufferValid = false;
    update();
}

void TScopeScreen::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.drawImage(event->rect(), ValidBuffer(), event->rect());
}

void TScopeScreen::resizeEvent(QResizeEvent* event)
{
    BufferValid = false;
    QWidget::resizeEvent(event);
}

void TScopeScreen::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (OnDoubleClick)
        OnDoubleClick();
    QWidget::mouseDoubleClickEvent(event);
}

// ---- The window

TOscillograph::TOscillograph(QWidget* parent) : TInstrumentWindow(parent)
{
    setObjectName(QStringLiteral("Oscillograph"));
    setWindowTitle(AnsiToQString(ByLanguage<AnsiString>("Oszillogramm", "Oscillograph", "Oscillogramme")));
    setMinimumSize(300, 165);
    PrintScale = 1.0;
    PrintSize = 0;
    PrintCentred = false;
    PrinterIndex = 0;

    P_Display = new QWidget(this);
    P_Display->setObjectName(QStringLiteral("P_Display"));
    P_Display->setAutoFillBackground(true);
    PB_Display = new TScopeScreen(P_Display);
    PB_Display->setObjectName(QStringLiteral("PB_Display"));
    // The buffer covers the widget completely, so Qt need not clear the background before each
    // paint, which could flicker.
    PB_Display->setAttribute(Qt::WA_OpaquePaintEvent);
    PB_Display->OnDrawWhole = [this](TCanvas& canvas, const TRect& rect) { DrawScreen(canvas, rect, true); };

    MakeToolPanel();

    TriggerGroup = MakeGroup(Panel2, "TriggerGroup", "Trigger");
    P_Color = new QWidget(TriggerGroup);
    P_Color->setObjectName(QStringLiteral("P_Color"));
    P_Color->setAutoFillBackground(true);
    P_Color->setGeometry(6, 19, 14, 14);
    SchwelleBtn = MakeToolButton(TriggerGroup, "SchwelleBtn", TInstrumentGlyph::Threshold,
                                 QStringLiteral("Trigger Volt"));
    SchwelleBtn->move(26, 15);
    TriggerBtn = MakeToolButton(TriggerGroup, "TriggerBtn", TInstrumentGlyph::EdgeRising,
                                QStringLiteral("Trigger pos./neg."));
    TriggerBtn->move(52, 15);
    TriggerCombo = MakeList(TriggerGroup, "TriggerCombo", QStringLiteral("Trigger"));
    TriggerCombo->addItems({"OFF", "MAN", "A", "B", "TRG"});
    TriggerCombo->setGeometry(4, 39, 74, 20);

    TimebaseGroup = MakeGroup(Panel2, "TimebaseGroup", "Time/Div");
    CB_TimeBase = MakeList(TimebaseGroup, "CB_TimeBase", QStringLiteral("Timebase"));
    for (const char* caption : TimebaseCaptions)
        CB_TimeBase->addItem(QString::fromLatin1(caption));
    CB_TimeBase->setGeometry(4, 17, 74, 20);

    RangeGroup = MakeGroup(Panel2, "RangeGroup", "V/Div");
    RangeACombo = MakeList(RangeGroup, "RangeACombo", QStringLiteral("Channel A"));
    RangeBCombo = MakeList(RangeGroup, "RangeBCombo", QStringLiteral("Channel B"));
    for (Integer i = 0; i < RangeCount; ++i) {
        RangeACombo->addItem(RangeCaption(i));
        RangeBCombo->addItem(RangeCaption(i));
    }
    RangeACombo->setGeometry(4, 17, 74, 20);
    RangeBCombo->setGeometry(4, 41, 74, 20);

    ConnectTrigger();
    // The start button serves "MAN", the second entry.
    StartTrigger = 1;
    ToolGroups = {TriggerGroup, TimebaseGroup, RangeGroup};
    connect(CB_TimeBase, &QComboBox::activated, this, [this] { CB_TimeBaseChange(); });
    connect(RangeACombo, &QComboBox::activated, this, [this] { RangeAComboChange(); });
    connect(RangeBCombo, &QComboBox::activated, this, [this] { RangeBComboChange(); });
    connect(SchwelleBtn, &QToolButton::clicked, this, [this] { SchwelleBtnClick(); });

    // The setters below need the widgets, StartTrigger and ToolGroups as set above:
    // SetTriggerIndex(0) hides the start button because 0 is not StartTrigger (1), and
    // SetToolsVisible shows and lays out the groups.
    CB_TimeBase->setCurrentIndex(0);
    RangeACombo->setCurrentIndex(-1);
    RangeBCombo->setCurrentIndex(-1);
    SetTriggerIndex(0);
    SetTriggerPositiv(true);
    SetAufnahme(false);
    SetFarbStil(fsBlue);
    SetToolsVisible(true);
    resize(470, 310);
}

TOscillograph::~TOscillograph() = default;

void TOscillograph::LayoutTools()
{
    const Integer panel = ToolsVisible ? ToolsWidth : ToolsHiddenWidth;
    LayoutInstrumentFrame(*this, panel, *Panel2, *P_Display, *PB_Display, *ToolBtn, *PrintBtn, *SB_Start);
    TriggerGroup->setGeometry(2, 0, 83, 64);
    TimebaseGroup->setGeometry(2, 66, 83, 42);
    RangeGroup->setGeometry(2, 110, 83, 66);
}

// ---- Operations

void TOscillograph::SetAufnahme(bool value)
{
    Aufnahme = value;
    QPalette colours = P_Color->palette();
    colours.setColor(QPalette::Window, ColorToQColor(value ? 0x0000FF : 0xC0C0C0));
    P_Color->setPalette(colours);
}

Integer TOscillograph::ClampY(double y, Integer height)
{
    // Written as !(y >= 0) so that NaN lands here as well. A point outside goes just one pixel
    // beyond the edge, to -1 or height + 1, so lines still run off the picture and the cast below
    // never meets a number too big for Integer.
    if (!(y >= 0))
        return -1;
    if (y > height)
        return height + 1;
    return static_cast<Integer>(std::nearbyint(y));
}

TColor TOscillograph::ScreenColor(TFarbStil style)
{
    return Colors(style).Screen;
}

TColor TOscillograph::TraceColor(TFarbStil style)
{
    return Colors(style).Trace;
}

TColor TOscillograph::PrintedTraceColor(TFarbStil style)
{
    return Colors(style).Printed;
}

namespace {

// x of point j in a rectangle of width W.
Integer PointX(const TRect& rect, Integer j)
{
    // Points divide the width into hundredths, so point 100 lies on the right edge. At width 372
    // point 10 is at 37 (37.2) and point 11 at 41 (40.92).
    return rect.Left + static_cast<Integer>(std::nearbyint(double(j) * rect.Width() / 100.0));
}

Integer PointY(const TRect& rect, double volts, double range)
{
    const Integer H = rect.Height();
    // range is volts per division, a tenth of the height, and 0 V is in the middle. Height 300 and
    // 5 V: 6 pixels per volt, so 10 V lies at 150 - 60 = 90.
    const double perVolt = (H / 10.0) / range;
    return rect.Top + TOscillograph::ClampY(H / 2 - volts * perVolt, H);
}

} // namespace

// Draws the grid between x1 and x2 only, so that StoreSample can mend a narrow band; the whole
// width gives the full grid. Horizontal lines reach one pixel beyond the band on either side to
// join up with the rest.
void TOscillograph::DrawGridBand(TCanvas& canvas, const TRect& rect, Integer x1, Integer x2) const
{
    const Integer W = rect.Width(), H = rect.Height();
    canvas.Pen.Width = 0;
    canvas.Pen.Style = TPenStyle::psSolid;
    for (Integer i = 1; i <= 9; ++i) {
        canvas.Pen.Color = i == 5 ? 0xC0C0C0 : 0x808080;
        const Integer y = rect.Top + static_cast<Integer>(std::nearbyint(i * H / 10.0));
        canvas.MoveTo(rect.Left + x1 - 1, y);
        canvas.LineTo(rect.Left + x2 + 1, y);
        const Integer x = static_cast<Integer>(std::nearbyint(i * W / 10.0));
        // The left edge is excluded and the right one included, so neighbouring bands do not draw
        // a line twice. At width 372 the first line is at 37: the band 33 to 37 draws it, the band
        // 37 to 41 does not.
        if (x1 < x && x <= x2) {
            canvas.MoveTo(rect.Left + x, rect.Top);
            canvas.LineTo(rect.Left + x, rect.Bottom);
        }
    }
}

void TOscillograph::DrawTrace(TCanvas& canvas, const TRect& rect, Integer channel, Integer last) const
{
    const auto& points = Samples[std::size_t(channel)];
    const double range = channel == 0 ? RangeA : RangeB;
    canvas.MoveTo(PointX(rect, 0), PointY(rect, points[0], range));
    for (Integer j = 1; j <= last; ++j) {
        const Integer x = PointX(rect, j), y = PointY(rect, points[std::size_t(j)], range);
        // The newest point and the oldest of the previous sweep stay apart.
        if (j == LastIndex + 1)
            canvas.MoveTo(x, y);
        else
            canvas.LineTo(x, y);
    }
}

void TOscillograph::DrawScreen(TCanvas& canvas, const TRect& rect, bool withGrid) const
{
    QPainter* painter = canvas.Painter();
    if (painter) {
        painter->save();
        // The clip cuts off what ClampY puts one pixel outside. The corners are put in order, as a
        // mapping may turn an axis round, and 1 is taken off because QRect counts its lower right
        // corner as inside, while the rectangle's right and bottom lie outside.
        const TPoint a = canvas.LPtoDP({rect.Left, rect.Top}), b = canvas.LPtoDP({rect.Right, rect.Bottom});
        painter->setClipRect(QRect(QPoint(std::min(a.X, b.X), std::min(a.Y, b.Y)),
                                   QPoint(std::max(a.X, b.X) - 1, std::max(a.Y, b.Y) - 1)),
                             Qt::IntersectClip);
    }
    const TStyleColors& colors = Colors(FarbStil);
    canvas.Pen.Color = colors.Screen;
    canvas.Brush.SetColor(colors.Screen);
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.FillRect(rect);
    if (withGrid)
        DrawGridBand(canvas, rect, 0, rect.Width());
    canvas.Pen.Color = colors.Trace;
    canvas.Pen.Width = 0;
    canvas.Pen.Style = TPenStyle::psSolid;
    if (DrawA)
        DrawTrace(canvas, rect, 0, PointCount - 1);
    if (DrawB)
        DrawTrace(canvas, rect, 1, PointCount - 1);
    if (painter)
        painter->restore();
}

void TOscillograph::StoreSample(Integer index, Integer channel, bool draw, double value)
{
    if (index < 0 || index >= PointCount || channel < 0 || channel > 1)
        return;
    auto& points = Samples[std::size_t(channel)];
    // Without drawing, or with a stale buffer, the value is only stored. In the second case the
    // paint asked for rebuilds the whole picture from the samples, so drawing a band would be
    // wasted.
    if (!draw || !PB_Display->BufferValid) {
        points[std::size_t(index)] = static_cast<float>(value);
        LastIndex = index;
        if (draw)
            PB_Display->update();
        return;
    }
    // Into the back buffer: the old segment erased, the grid of the band
    // drawn again, the new segment drawn; the band is repainted.
    QImage& buffer = PB_Display->ValidBuffer();
    const TRect rect = Rect(0, 0, buffer.width(), buffer.height());
    const double range = channel == 0 ? RangeA : RangeB;
    const TStyleColors& colors = Colors(FarbStil);
    const Integer x0 = PointX(rect, std::max(index - 1, 0));
    const Integer x1 = PointX(rect, std::min(index + 1, PointCount - 1));
    {
        TCanvas canvas(&buffer);
        canvas.Pen.Width = 0;
        canvas.Pen.Style = TPenStyle::psSolid;
        if (index < PointCount - 1) {
            // Has to happen before the new value is stored: the segment to the right was drawn
            // with the old one and can only be erased with it. In a running sweep the segment to
            // the left was erased the same way when index - 1 was stored.
            canvas.Pen.Color = colors.Screen;
            canvas.MoveTo(PointX(rect, index), PointY(rect, points[std::size_t(index)], range));
            canvas.LineTo(x1, PointY(rect, points[std::size_t(index + 1)], range));
        }
        DrawGridBand(canvas, rect, PointX(rect, index), x1);
        points[std::size_t(index)] = static_cast<float>(value);
        if (index < PointCount - 1 && index > 0) {
            canvas.Pen.Color = colors.Trace;
            canvas.MoveTo(x0, PointY(rect, points[std::size_t(index - 1)], range));
            canvas.LineTo(PointX(rect, index), PointY(rect, value, range));
        }
    }
    LastIndex = index;
    // One point either side of index, with a margin for the line: at width 372 and index 10 that
    // is 33 to 41, widened to 32 to 43.
    RequestDisplayRepaint(PB_Display, PB_Display->RepaintPending, PB_Display->RepaintRegion,
                          QRect(QPoint(x0 - 1, 0), QPoint(x1 + 2, buffer.height())));
}

Integer TOscillograph::TimebaseMsOf(Integer index)
{
    return index >= 0 && index < TimebaseCount ? TimebaseMs[index] : 1;
}

Integer TOscillograph::GetTimebaseMs() const
{
    return TimebaseMsOf(CB_TimeBase->currentIndex());
}

double TOscillograph::RangeIndexToVolts(Integer index)
{
    // No choice in the list (-1) counts as 5 V per division.
    if (index < 0)
        return 5;
    const double digits[] = {1, 2, 5};
    // Integer division picks the power of ten: index 20 gives 5 * 10^(6 - 6) = 5 V, index 0 gives
    // 1 * 10^-6 V.
    return digits[index % 3] * std::pow(10.0, index / 3 - 6);
}

void TOscillograph::SetRangeA(double volts)
{
    // Only the scale changes; the samples stay as they are, so the whole picture is drawn again
    // from them. The list is not touched.
    RangeA = volts;
    PB_Display->Invalidate();
}

void TOscillograph::SetRangeB(double volts)
{
    RangeB = volts;
    PB_Display->Invalidate();
}

void TOscillograph::SetFarbStil(TFarbStil value)
{
    FarbStil = value >= fsBlue && value <= fsYellow ? value : fsBlue;
    QPalette colours = P_Display->palette();
    colours.setColor(QPalette::Window, ColorToQColor(ScreenColor(FarbStil)));
    P_Display->setPalette(colours);
    PB_Display->Invalidate();
}

void TOscillograph::RepaintScreen()
{
    PB_Display->Invalidate();
}

// ---- Event handlers

void TOscillograph::CB_TimeBaseChange()
{
    SetAufnahme(false);
    RepaintScreen();
}

void TOscillograph::RangeAComboChange()
{
    SetRangeA(RangeIndexToVolts(RangeACombo->currentIndex()));
}

void TOscillograph::RangeBComboChange()
{
    SetRangeB(RangeIndexToVolts(RangeBCombo->currentIndex()));
}

void TOscillograph::SchwelleBtnClick()
{
    TDefault_Dlg& dlg = Default_Dlg();
    dlg.SetCaption("Trigger");
    dlg.SetHelpContext(18075);
    // The dialog works on a text copy; Threshold changes only after OK.
    AnsiString text = ValueToStr(Threshold);
    dlg.Props->AddNumber(Translate("Schwelle"), text, 64, 100, IsValueText);
    // Cancel, and OK with the text as shown, keep the threshold exactly: its
    // text need not give the same number back.
    if (dlg.ShowModal() == mrOk)
        Threshold = static_cast<double>(EditedValue(Threshold, text));
}

// ---- Printout

QString TOscillograph::DocumentTitle() const
{
    return QStringLiteral("OSC");
}

void TOscillograph::DrawPrintout(QPainter& painter, bool blackWhite, bool background)
{
    // The origin is the display's top left corner, so the headline goes to a negative y (-18)
    // above it, and the texts below count from Hd.
    const QRect display(PB_Display->mapTo(this, QPoint(0, 0)), PB_Display->size());
    const Integer Ld = display.left(), Wd = display.width(), Hd = display.height();
    painter.setPen(Qt::black);
    if (!PrintHeadline.empty()) {
        painter.setFont(PrintFont(12, true));
        const QString text = AnsiToQString(PrintHeadline);
        const int tw = QFontMetrics(painter.font(), painter.device()).horizontalAdvance(text);
        TextAt(painter, Ld + (Wd - tw) / 2, -static_cast<int>(std::nearbyint(1.5 * 12)), text);
    }
    painter.setFont(PrintFont(10, false));
    const QString info = QStringLiteral("T: ") + CB_TimeBase->currentText() + QStringLiteral("/div    A: ") +
                         RangeACombo->currentText() + QStringLiteral("/div    B: ") + RangeBCombo->currentText() +
                         QStringLiteral("/div    ");
    TextAt(painter, Ld, 10 + Hd, info);
    // Lines are 10 units apart, the first at Hd + 30, below the settings at Hd + 10; BeginPrintout
    // reckons with the same 10 units per line.
    for (std::size_t k = 0; k < PrintComment.size(); ++k)
        TextAt(painter, Ld, 10 * (static_cast<int>(k) + 3) + Hd, AnsiToQString(PrintComment[k]));

    const TStyleColors& colors = Colors(FarbStil);
    if (background)
        painter.fillRect(QRect(0, 0, Wd, Hd), ColorToQColor(blackWhite ? 0xC0C0C0 : colors.Screen));
    TCanvas canvas(painter);
    const TRect rect = Rect(0, 0, Wd, Hd);
    canvas.Pen.Width = 0;
    canvas.Pen.Style = TPenStyle::psSolid;
    // Not DrawGridBand: on paper the middle line is the darker one, the reverse of the screen, and
    // printing in black and white makes the whole grid black.
    for (Integer i = 1; i <= 9; ++i) {
        canvas.Pen.Color = blackWhite ? 0x000000 : i == 5 ? 0x808080 : 0xC0C0C0;
        const Integer y = static_cast<Integer>(std::nearbyint(i * Hd / 10.0));
        canvas.MoveTo(-1, y);
        canvas.LineTo(Wd + 1, y);
        const Integer x = static_cast<Integer>(std::nearbyint(i * Wd / 10.0));
        canvas.MoveTo(x, 0);
        canvas.LineTo(x, Hd);
    }
    // Without the dark background the screen's bright trace colours would hardly show on white
    // paper, hence the printed set.
    canvas.Pen.Color = blackWhite ? 0x000000 : background ? colors.Trace : colors.Printed;
    // The printout joins points 0..99.
    if (DrawA)
        DrawTrace(canvas, rect, 0, PointCount - 2);
    if (DrawB)
        DrawTrace(canvas, rect, 1, PointCount - 2);
    // The frame comes last, over grid and traces, with a clear brush so that it does not fill them
    // over. No clip is set here: points out of range end one unit outside the frame.
    canvas.Pen.Color = 0x000000;
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Rectangle(0, 0, Wd, Hd);
}
