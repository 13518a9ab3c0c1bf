/*
 * Shows curves over a value axis and a time or x axis, and draws the same chart again, scaled, for
 * paper, preview and clipboard. New limits enter through SetView, which orders and checks them and
 * then gives the same limits to both scales, the raster and the curves, so that their
 * value-to-pixel sums agree. Zooming and dragging an axis just work out new limits for it; the
 * scales pass their mouse events to TGraf, which holds the drag state. Layout places the child
 * widgets and depends on the width of the value axis labels, so that axis gets its range first.
 * DrawChart does not use the widgets' own painting but reads their ranges, steps, colours and
 * sizes.
 */
#include "panel/instruments/Graf.h"

#include "engine/Publics.h"
#include "panel/framework/FP_Element.h"
#include "platform/AnsiText.h"
#include "platform/Colors.h"
#include "platform/Fonts.h"
#include "platform/Printing.h"
#include "platform/Stream.h"
#include "panel/framework/PreviewDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QPageLayout>
#include <QPrinter>
#include <QScrollBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

constexpr TColor LabelGrey = 0x808080;
constexpr TColor MarkerGreen = 0x008000;
// Far beyond any screen, so the painter's arithmetic stays exact.
constexpr double FarPixel = 1e6;

// The font is made by a TCanvas, so a widget gets the same one that a canvas with this height and
// style would use.
QFont ArialFont(Integer height, bool bold = false)
{
    TCanvas metrics;
    metrics.Font.Name = ArialFamily;
    metrics.Font.Height = height;
    metrics.Font.Style = bold ? fsBold : 0;
    return metrics.DeviceFont();
}

// Without the automatic fill Qt would not paint the palette's window colour on a child widget.
void SetWindowColour(QWidget& widget, const QColor& colour)
{
    QPalette colours = widget.palette();
    colours.setColor(QPalette::Window, colour);
    widget.setPalette(colours);
    widget.setAutoFillBackground(true);
}

// The label fills its background, so that traces do not run through its text, and lets the mouse
// through to the plot under it. The parent owns it.
QLabel* CornerLabel(QWidget* parent, const char* text, const char* name)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(name);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, ColorToQColor(LabelGrey));
    label->setPalette(colours);
    label->setAutoFillBackground(true);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

// ---- Traces

void TKurve::Paint(QPainter& painter, QSize area, Integer from, Integer to) const
{
    // A line needs two points. The negated comparisons also turn away limits that are equal, which
    // would divide by zero, or not a number.
    if (Points.size() < 2 || !(XMax > XMin) || !(YMax > YMin))
        return;
    const double w = area.width() - 1, h = area.height() - 1;
    // The lower limit falls on the first pixel and the upper on the last, each at the pixel's
    // middle: on an area 201 wide, the centre of the range lies at 100.5. The y sum is turned
    // over, since pixels count downwards.
    const auto px = [&](double t) { return std::clamp((t - XMin) * w / (XMax - XMin) + 0.5, -FarPixel, FarPixel); };
    const auto py = [&](double v) { return std::clamp(h - (v - YMin) * h / (YMax - YMin) + 0.5, -FarPixel, FarPixel); };
    // Only the points from the one left of the columns to the one right of them.
    const double tFrom = XMin + (XMax - XMin) * (from - 1) / std::max(w, 1.0);
    const double tTo = XMin + (XMax - XMin) * (to + 1) / std::max(w, 1.0);
    // The binary search needs Points in ascending order of Time. With times 0 to 9 and the columns
    // covering 3.5 to 6.2, it finds 4 and 7; the steps below widen that to the points 3 to 7.
    const auto byTime = [](const RecorderSample* s, double t) { return s->Time < t; };
    auto first = std::lower_bound(Points.begin(), Points.end(), tFrom, byTime);
    // One point back, so that the segment coming in from the left is drawn.
    if (first != Points.begin())
        --first;
    auto last = std::lower_bound(first, Points.end(), tTo, byTime);
    // The end is exclusive, so one step further takes in the point right of the columns.
    if (last != Points.end())
        ++last;
    if (last - first < 2)
        return;
    QPolygonF line;
    line.reserve(last - first);
    // A sample that is not finite is left out, and the line joins its neighbours.
    for (auto it = first; it != last; ++it)
        if (std::isfinite((*it)->Time) && std::isfinite((*it)->Value))
            line << QPointF(px((*it)->Time), py((*it)->Value));
    QPen pen(ColorToQColor(Color), std::max<Integer>(PenWidth, 1));
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.drawPolyline(line);
}

// ---- X axis

TXScale::TXScale(QWidget* parent, TGraf& graf) : QWidget(parent), graf_(graf)
{
    setObjectName("XScale");
    setCursor(Qt::SizeHorCursor);
    setFont(ArialFont(12));
}

// The maximum comes first in the arguments. The step is worked out from pixel positions, so it
// must be computed again after a change of width even if the range stays, as ApplySize does.
void TXScale::SetRange(double xmax, double xmin)
{
    XMin = xmin;
    XMax = xmax;
    Step = XAxisStep(XMin, XMax, TimeMode, [this](Extended x) { return ValueToX(x); }, false);
}

// XMin lies on pixel 0 and XMax on the last one: for 0..10 on a width of 201, the value 5 lies on
// 100.
Integer TXScale::ValueToX(Extended x) const
{
    return PixelOf((x - XMin) * (width() - 1) / (XMax - XMin), OffScaleX);
}

AnsiString TXScale::LabelText(Extended x) const
{
    return TimeValueText(x, TimeMode, XMin, XMax, StartZeit, 2);
}

std::vector<TAxisLabel> TXScale::Labels() const
{
    std::vector<TAxisLabel> labels;
    const QFontMetrics metrics(font());
    const auto centred = [&](const AnsiString& text, Integer x, Integer top) {
        const Integer left = x - metrics.horizontalAdvance(AnsiToQString(text)) / 2;
        // A label that would start left of the axis is dropped, not cut: 40 pixels of text centred
        // on x = 15 would start at -5.
        if (left >= 0)
            labels.push_back({text, QPoint(left, top)});
    };
    ForEachMultiple(XMin, XMax, Step, true, [&](Extended k) {
        const Integer x = ValueToX(k);
        centred(LabelText(k), x, 2);
        // In this mode a second row below the first gives the date of the positive values.
        if (TimeMode == tmUhrzeit && k > 0)
            centred(FormatDateAndTime(static_cast<double>(k), StartZeit), x, 12);
    });
    return labels;
}

void TXScale::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QColor ink = ColorToQColor(TextColor);
    painter.setPen(ink);
    // The ticks do not depend on Labels, so a step whose label was dropped still has its mark.
    ForEachMultiple(XMin, XMax, Step, true, [&](Extended k) {
        const Integer x = ValueToX(k);
        PixelLine(painter, x, 0, x, 2, ink);
    });
    const QFontMetrics metrics(font());
    // At is the text's top left corner, but drawText wants the baseline, hence the ascent.
    for (const TAxisLabel& label : Labels())
        painter.drawText(label.At + QPoint(0, metrics.ascent()), AnsiToQString(label.Text));
}

// The handlers tell TGraf press, move and release by two flags; both false means a move. The
// position is local to the scale, which is enough because TGraf uses differences between
// positions.
void TXScale::mousePressEvent(QMouseEvent* event)
{
    graf_.XAxisMouse(event, true, false);
}

void TXScale::mouseMoveEvent(QMouseEvent* event)
{
    graf_.XAxisMouse(event, false, false);
}

void TXScale::mouseReleaseEvent(QMouseEvent* event)
{
    graf_.XAxisMouse(event, false, true);
}

// ---- Y axis

TYScale::TYScale(QWidget* parent, TGraf& graf) : QWidget(parent), graf_(graf)
{
    setObjectName("YScale");
    setCursor(Qt::SizeVerCursor);
    setFont(ArialFont(12));
}

// Takes the maximum first, like the x axis, and must also run again when the height changes.
// NeededWidth and Labels rely on the step set here.
void TYScale::SetRange(double ymax, double ymin)
{
    YMin = ymin;
    YMax = ymax;
    Step = YAxisStep(YMin, YMax, [this](Extended y) { return ValueToY(y); });
}

// The scale is as tall as the whole chart, but the values cover just the part beside the raster.
// With 100 pixels there and a range of 0..10, the value 10 gives 5 and 0 gives 105. Labels sets
// the text's top at y - 10, so a label starts 5 pixels above its value's line.
Integer TYScale::ValueToY(Extended y) const
{
    const Integer h = height() - TGraf::XAxisHeight;
    return PixelOf(h - (y - YMin) * h / (YMax - YMin) + 5, OffScaleY);
}

AnsiString TYScale::LabelText(Extended y) const
{
    return AxisNumberText(y, 4);
}

// The widest label at the present step plus 6 pixels of room. SetRange has to come first, or the
// width belongs to the former range.
Integer TYScale::NeededWidth() const
{
    const QFontMetrics metrics(font());
    int widest = 0;
    ForEachMultiple(YMin, YMax, Step, true, [&](Extended k) {
        widest = std::max(widest, metrics.horizontalAdvance(AnsiToQString(LabelText(k))));
    });
    return widest + 6;
}

std::vector<TAxisLabel> TYScale::Labels() const
{
    std::vector<TAxisLabel> labels;
    const QFontMetrics metrics(font());
    ForEachMultiple(YMin, YMax, Step, true, [&](Extended k) {
        const Integer y = ValueToY(k);
        // Text this close to the upper edge would be cut off: y = 8 would put its top at -2.
        if (y <= 8 || y == OffScaleY)
            return;
        const AnsiString text = LabelText(k);
        // Right-aligned, ending one pixel before the axis's right edge.
        labels.push_back({text, QPoint(width() - metrics.horizontalAdvance(AnsiToQString(text)) - 1, y - 10)});
    });
    return labels;
}

void TYScale::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(ColorToQColor(TextColor));
    const QFontMetrics metrics(font());
    for (const TAxisLabel& label : Labels())
        painter.drawText(label.At + QPoint(0, metrics.ascent()), AnsiToQString(label.Text));
}

void TYScale::mousePressEvent(QMouseEvent* event)
{
    graf_.YAxisMouse(event, true, false);
}

void TYScale::mouseMoveEvent(QMouseEvent* event)
{
    graf_.YAxisMouse(event, false, false);
}

void TYScale::mouseReleaseEvent(QMouseEvent* event)
{
    graf_.YAxisMouse(event, false, true);
}

// ---- The chart

TGraf::TGraf(QWidget* parent) : QWidget(parent)
{
    PrintScale = 1.0;
    PrintSize = 100;
    setObjectName("Graf");
    PlotPanel = new QWidget(this);
    PlotPanel->setObjectName("PlotPanel");
    Raster = new TRaster(PlotPanel);
    Raster->setObjectName("Raster");
    // When the raster reports a change, RefreshView takes its limits and gives them to the scales
    // and curves.
    Raster->OnChange = [this] { RefreshView(); };
    // The raster calls this to have the curves drawn in its own painter.
    Raster->PaintTraces = [this](QPainter& painter) {
        const QRect clip = painter.clipBoundingRect().toAlignedRect();
        // Limits the curves to the columns being repainted; without a clip they cover the whole
        // width.
        const Integer from = clip.isEmpty() ? 0 : clip.left(), to = clip.isEmpty() ? Raster->width() : clip.right();
        for (const auto& curve : Curves)
            curve->Paint(painter, Raster->size(), from, to);
    };
    YScale = new TYScale(this, *this);
    XAxisPanel = new QWidget(PlotPanel);
    XAxisPanel->setObjectName("XAxisPanel");
    XScale = new TXScale(XAxisPanel, *this);
    TimeLabel = CornerLabel(PlotPanel, "t", "TimeLabel");
    UnitLabel = CornerLabel(PlotPanel, "mAh", "UnitLabel");
    PlayMarker = new QWidget(PlotPanel);
    PlayMarker->setObjectName("PlayMarker");
    SetWindowColour(*PlayMarker, ColorToQColor(MarkerGreen));
    PlayMarker->setAttribute(Qt::WA_TransparentForMouseEvents);
    PlayMarker->hide();
    // Comes after the parts have been created, since SetColor goes through them and repaints.
    SetColor(0xFFFFFF);
    setGeometry(5, 5, 200, 100);
    Layout();
    // The first view is the raster's own; going through SetView gives the scales the same limits.
    SetView(static_cast<double>(Raster->XMin), static_cast<double>(Raster->XMax), static_cast<double>(Raster->YMin),
            static_cast<double>(Raster->YMax));
}

TGraf::~TGraf() = default;

void TGraf::SetTimeMode(Byte mode)
{
    timeMode_ = mode;
    XScale->TimeMode = mode;
    Raster->TimeMode = mode;
    // The same range is set again because the step depends on the time mode.
    XScale->SetRange(XScale->XMax, XScale->XMin);
    Raster->ComputeGridSteps();
    RepaintAll();
}

void TGraf::SetStartZeit(TDateTime start)
{
    startZeit_ = start;
    XScale->StartZeit = start;
    Raster->StartZeit = start;
    XScale->update();
}

// The palettes set here are also where DrawChart finds the background colours.
void TGraf::SetColor(TColor color)
{
    const QColor colour = ColorToQColor(color);
    for (QWidget* part : {static_cast<QWidget*>(this), PlotPanel, static_cast<QWidget*>(YScale), XAxisPanel,
                          static_cast<QWidget*>(TimeLabel), static_cast<QWidget*>(UnitLabel)})
        SetWindowColour(*part, colour);
    RepaintAll();
}

void TGraf::SetCornerText(QLabel& label, const AnsiString& text)
{
    label.setText(AnsiToQString(text));
    // A new text changes the label's size, and the time label is placed by its right edge.
    Layout();
}

// Returns false and leaves the view as it was when a span is unusable. Otherwise the limits are
// cut to the allowed range and put in order before the parts receive them. The curves and axes are
// not explicitly repainted here; the callers see to that.
bool TGraf::SetView(double xmin, double xmax, double ymin, double ymax)
{
    ymax = std::min(ymax, YMaxLimit);
    ymin = std::max(ymin, YMinLimit);
    xmax = std::min(xmax, XMaxLimit);
    xmin = std::max(xmin, XMinLimit);
    if (xmin > xmax)
        std::swap(xmin, xmax);
    if (ymin > ymax)
        std::swap(ymin, ymax);
    // Written as a negation so that a span that is not a number is refused too.
    const auto refused = [](double span) { return !(span >= 1e-15 && span <= 1e15); };
    if (refused(xmax - xmin) || refused(ymax - ymin))
        return false;
    // Keeps the span at no less than a ten-thousandth of the lower limit's size: 1000 to 1000.01
    // becomes 1000 to 1000.1.
    xmax = std::max(xmax, xmin + std::fabs(xmin) / 10000);
    ymax = std::max(ymax, ymin + std::fabs(ymin) / 10000);
    // The value axis first: its labels decide how wide it is, and so the
    // width of the plot area the view is laid on.
    YScale->SetRange(ymax, ymin);
    if (std::max(MinYAxisWidth, YScale->NeededWidth()) != YScale->width())
        Layout();
    Raster->SetView(xmin, xmax, ymin, ymax);
    XScale->SetRange(xmax, xmin);
    // Paint reads just the curve's own limits, so each curve needs the new ones.
    for (const auto& curve : Curves) {
        curve->XMin = xmin;
        curve->XMax = xmax;
        curve->YMin = ymin;
        curve->YMax = ymax;
    }
    // Called after each accepted view, even one with the same limits as before.
    if (OnZoomChanged)
        OnZoomChanged();
    return true;
}

void TGraf::RefreshView()
{
    SetView(static_cast<double>(Raster->XMin), static_cast<double>(Raster->XMax), static_cast<double>(Raster->YMin),
            static_cast<double>(Raster->YMax));
    RepaintAll();
}

void TGraf::RepaintAll()
{
    Raster->update();
    XScale->update();
    YScale->update();
}

// The new curve starts with the present view and need not wait for the next SetView. The returned
// reference stays good when more curves are added, because the list holds pointers to them.
TKurve& TGraf::AddCurve()
{
    auto curve = std::make_unique<TKurve>();
    curve->XMin = XScale->XMin;
    curve->XMax = XScale->XMax;
    curve->YMin = YScale->YMin;
    curve->YMax = YScale->YMax;
    Curves.push_back(std::move(curve));
    return *Curves.back();
}

void TGraf::ZoomY(double factor)
{
    const double c = (YScale->YMax + YScale->YMin) / 2;
    const double h = YScale->YMax - c;
    SetView(XScale->XMin, XScale->XMax, c - factor * h, c + factor * h);
    Raster->update();
    YScale->update();
}

// Works like ZoomY, about the middle of the x range and with the value range unchanged.
void TGraf::ZoomX(double factor)
{
    const double c = (XScale->XMax + XScale->XMin) / 2;
    const double h = XScale->XMax - c;
    SetView(c - factor * h, c + factor * h, YScale->YMin, YScale->YMax);
    Raster->update();
    XScale->update();
}

void TGraf::ZoomYIn()
{
    ZoomY(0.5);
}

void TGraf::ZoomYOut()
{
    ZoomY(1.5);
}

void TGraf::ZoomXIn()
{
    ZoomX(0.5);
}

void TGraf::ZoomXOut()
{
    ZoomX(1.5);
}

// With soft scrolling the raster draws just the n new columns; otherwise it is repainted whole.
// The axis labels move in both cases.
void TGraf::SoftScroll(Integer n)
{
    if (SoftScrolling)
        Raster->DrawNewColumns(n);
    else
        Raster->update();
    XScale->update();
}

void TGraf::XAxisMouse(QMouseEvent* event, bool press, bool release)
{
    const QPoint at = event->position().toPoint();
    if (press) {
        // A drag starts with the left button and not during a recording. Another button's press
        // ends one that is under way.
        xDragging_ = event->button() == Qt::LeftButton && !Recording;
        xDragAt_ = at;
        return;
    }
    if (release) {
        xDragging_ = false;
        return;
    }
    XScale->setCursor(Recording ? Qt::ArrowCursor : Qt::SizeHorCursor);
    if (!xDragging_ || Recording)
        return;
    // The mouse movement in axis units. On a raster 200 wide showing 0..10, 50 pixels to the right
    // give 2.5 and the range -2.5..7.5, so the picture follows the mouse.
    const double d = (at.x() - xDragAt_.x()) * (XScale->XMax - XScale->XMin) / std::max(Raster->width(), 1);
    double xmin = XScale->XMin - d, xmax = XScale->XMax - d;
    if (event->modifiers() & Qt::ShiftModifier) {
        // With Shift both ends move towards each other: the same 50 pixels give 2.5..7.5. Moving
        // left widens the range.
        xmin = XScale->XMin + d;
        xmax = XScale->XMax - d;
        const double perPixel = std::fabs(xmax - xmin) / std::max(Raster->width(), 1);
        // A step that would make a pixel too small or too large is skipped. The drag point stays
        // where it was, so the next move is measured from there.
        if (!(perPixel > 1e-6 && perPixel < 1e6))
            return;
    }
    SetView(xmin, xmax, YScale->YMin, YScale->YMax);
    Raster->update();
    XScale->update();
    // The range already contains this movement, so the next one counts from here.
    xDragAt_ = at;
}

void TGraf::YAxisMouse(QMouseEvent* event, bool press, bool release)
{
    const QPoint at = event->position().toPoint();
    // During a recording the value axis is locked just while automatic zoom is on, unlike the x
    // axis.
    const bool locked = Recording && AutoZoom;
    if (press) {
        yDragging_ = event->button() == Qt::LeftButton && !locked;
        yDragAt_ = at;
        return;
    }
    if (release) {
        yDragging_ = false;
        return;
    }
    YScale->setCursor(locked ? Qt::ArrowCursor : Qt::SizeVerCursor);
    if (!yDragging_ || locked)
        return;
    // Pixels count downwards and values upwards, so a drag down raises both limits: 20 pixels on a
    // raster 100 high turn 0..10 into 2..12. With Shift the lower limit goes the other way, giving
    // -2..12.
    const double d = (at.y() - yDragAt_.y()) * (YScale->YMax - YScale->YMin) / std::max(Raster->height(), 1);
    const bool widen = event->modifiers() & Qt::ShiftModifier;
    SetView(XScale->XMin, XScale->XMax, YScale->YMin + (widen ? -d : d), YScale->YMax + d);
    Raster->update();
    YScale->update();
    yDragAt_ = at;
}

void TGraf::Layout()
{
    const Integer w = width(), h = height();
    // As wide as the labels need and no less than the minimum, but at least 2 pixels are left for
    // the plot where the chart has them.
    const Integer yw = std::min(std::max(MinYAxisWidth, YScale->NeededWidth()), std::max(w - 2, 0));
    YScale->setGeometry(0, 0, yw, h);
    PlotPanel->setGeometry(yw, 0, std::max(w - yw, 0), h);
    const Integer pw = PlotPanel->width(), rh = std::max(h - XAxisHeight, 0);
    // The raster starts at the panel's corner, so positions in the raster are positions in the
    // panel too.
    Raster->setGeometry(0, 0, pw, rh);
    XAxisPanel->setGeometry(0, rh, pw, XAxisHeight);
    XScale->setGeometry(0, 0, pw, XAxisHeight);
    // The corner labels grow with the chart: a height of 300 gives a font height of 19.
    const QFont corner = ArialFont(h / 30 + 9, true);
    for (QLabel* label : {UnitLabel, TimeLabel}) {
        label->setFont(corner);
        // The size must fit the new font before the time label is placed by its width and height.
        label->adjustSize();
        label->raise();
    }
    UnitLabel->move(3, 3);
    TimeLabel->move(pw - TimeLabel->width() - 5, rh - TimeLabel->height() - 5);
    // Keeps the marker's x and fits just its height to the raster.
    PlayMarker->setGeometry(PlayMarker->x(), 0, 1, rh);
    PlayMarker->raise();
    // Raised last, so the annotations lie above the corner labels and the marker.
    for (const auto& label : Raster->Annotations)
        label->raise();
}

void TGraf::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ApplySize();
}

// Sets the unchanged limits again, because the steps of the axes depend on the size in pixels. It
// goes to the parts directly and not through SetView, so it does not itself call OnZoomChanged.
void TGraf::ApplySize()
{
    Layout();
    Raster->SetView(static_cast<double>(Raster->XMin), static_cast<double>(Raster->XMax),
                    static_cast<double>(Raster->YMin), static_cast<double>(Raster->YMax));
    XScale->SetRange(XScale->XMax, XScale->XMin);
    YScale->SetRange(YScale->YMax, YScale->YMin);
}

// ---- Printing and the clipboard

namespace {

// A printed pixel: truncated, and a position beyond 32 bits is the far value
// whose segments are skipped.
constexpr double FarPrinted = 2147483647.0;

double Truncated(double value)
{
    // Infinities and values that are no number become the far value as well.
    if (!std::isfinite(value) || std::fabs(value) > FarPrinted)
        return FarPrinted;
    return std::trunc(value);
}

bool Printable(double pixel)
{
    // The exact comparison works because Truncated returns this very constant.
    return pixel != FarPrinted;
}

int RoundPixels(double value)
{
    if (!std::isfinite(value))
        return 0;
    // The clamp keeps the value within an int; converting a larger double would be undefined.
    return static_cast<int>(std::clamp(std::nearbyint(value), -1e9, 1e9));
}

QFont PrintFont(int pixels, bool bold = false)
{
    QFont font(QString::fromLatin1(ArialFamily));
    // Sized in pixels, so the text follows the chart's scale and not the device's resolution. Qt
    // does not accept a size of 0.
    font.setPixelSize(std::max(pixels, 1));
    font.setBold(bold);
    return font;
}

// A font a text of the width fits into: a line wider than the room shrinks.
QFont FittedFont(QPainter& painter, QFont font, const QString& text, double room)
{
    // Measured for the device painted on. A text 400 wide in a room of 300 takes a font of 20
    // pixels down to 15.
    const int width = QFontMetrics(font, painter.device()).horizontalAdvance(text);
    if (width > room && room > 0)
        font.setPixelSize(std::max(1, static_cast<int>(font.pixelSize() * room / width)));
    return font;
}

// The label text and the box behind it, as the class library's TextOut with
// an opaque brush draws them; top is the text's top.
void BoxedText(QPainter& painter, QPointF topLeft, const QString& text, const QColor* box)
{
    const QFontMetricsF metrics(painter.font(), painter.device());
    if (box)
        painter.fillRect(QRectF(topLeft, QSizeF(metrics.horizontalAdvance(text), metrics.height())), *box);
    // drawText wants the baseline, so the ascent is added to the top.
    painter.drawText(topLeft + QPointF(0, metrics.ascent()), text);
}

} // namespace

// The factor s is the number of target pixels for one chart pixel, and the parts are placed by
// their widget's position times s. The parts are painted over one another: the traces cover grid
// and annotations, and the corner labels cover the traces.
void TGraf::DrawChart(QPainter& painter, QSize page, TChartTarget target, bool blackWhite, bool background,
                      TPreviewDlg* preview)
{
    // At least 1, since the page is divided by these.
    const double W = std::max(width(), 1), H = std::max(height(), 1);
    const double unitHeight = std::max(QFontInfo(UnitLabel->font()).pixelSize(), 1);
    // The chart's height with its comment lines below it.
    const double tall = static_cast<int>(PrintComment.size() * unitHeight * 2) / 3 + unitHeight + H;
    double s = 1;
    QPoint offset;
    switch (target) {
    case TChartTarget::Printer: {
        const double rw = page.width() / W, rh = page.height() / H;
        // The smaller ratio decides, so that the chart fits: 400 by 200 on a page of 2000 by 3000
        // gives 5. When the height decides, the room for the comment lines is counted in.
        s = (rw < rh ? rw : page.height() / tall) * PrintScale;
        offset = PrintOffset;
        break;
    }
    case TChartTarget::Bitmap: break;
    case TChartTarget::Preview: {
        const double pw = page.width() / W, ph = page.height() / H;
        s = (ph > pw ? pw : page.height() / tall) * PrintScale;
        // Tested before the offset is divided by s.
        if (!(s > 0) || !std::isfinite(s))
            return;
        // The dialog's offset is in preview pixels; divided by s it is in chart pixels, which mean
        // the same place at the printer's scale.
        const QPoint at = preview ? preview->PreviewOffset : PreviewOffset;
        offset = QPoint(RoundPixels(at.x() / s), RoundPixels(at.y() / s));
        painter.fillRect(QRect(QPoint(0, 0), page), Qt::white);
        // Centring replaces the offset and writes it back to the dialog in preview pixels.
        if (preview && preview->CB_Mitte->isChecked()) {
            offset = QPoint(RoundPixels(page.width() / 2.0 / s - (PlotPanel->width() + YScale->width()) / 2.0),
                            RoundPixels(page.height() / 2.0 / s - PlotPanel->height() / 2.0));
            preview->PreviewOffset = QPoint(RoundPixels(offset.x() * s), RoundPixels(offset.y() * s));
        }
        // Kept for the Printer case above, so the printout takes its place from the last preview
        // drawn.
        PrintOffset = offset;
        break;
    }
    }
    if (!(s > 0) || !std::isfinite(s))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QColor black(Qt::black);
    const auto ink = [&](TColor color) { return blackWhite ? black : ColorToQColor(color); };
    // Black and white never fills the background, even when one is asked for.
    const bool fill = background && !blackWhite;
    const QColor plotColour = PlotPanel->palette().color(QPalette::Window);
    // In Qt a pen of width 0 is one device pixel wide at any scale.
    const QPen hairline(black, 0);
    // Moves the painter to a part's corner. The reset keeps the moves from adding up, and the
    // restore at the end brings back the caller's transform. The scale goes into the coordinates,
    // not the painter, so fonts and lines are sized in target pixels.
    const auto origin = [&](double x, double y) {
        painter.resetTransform();
        painter.translate(std::trunc(x * s), std::trunc(y * s));
    };
    const double ymin = YScale->YMin, ymax = YScale->YMax, xmin = XScale->XMin, xmax = XScale->XMax;

    // The value axis.
    {
        origin(YScale->x() + offset.x() + 2, YScale->y() + offset.y() + 2);
        // The scale reaches down beside the x axis, but its values end with the raster.
        const double axisH = (YScale->height() - XAxisHeight) * s;
        const auto pixel = [&](double v) { return Truncated(axisH - (v - ymin) * axisH / (ymax - ymin)); };
        if (fill)
            painter.fillRect(QRectF(0, pixel(ymax), YScale->width() * s, YScale->height() * s - pixel(ymax)),
                             plotColour);
        painter.setFont(PrintFont(RoundPixels(s * 10)));
        painter.setPen(QPen(ink(YScale->TextColor), 0));
        const QFontMetricsF metrics(painter.font(), painter.device());
        ForEachMultiple(ymin, ymax, YScale->Step, true, [&](Extended k) {
            const double y = pixel(static_cast<double>(k));
            if (!Printable(y) || y <= 8)
                return;
            const QString text = AnsiToQString(AxisNumberText(k, 4));
            // Ends one chart pixel before the axis's right edge and starts 4 chart pixels above
            // the value's line.
            BoxedText(painter, QPointF(std::trunc(YScale->width() * s) - metrics.horizontalAdvance(text) - RoundPixels(s),
                                       y - RoundPixels(4 * s)),
                      text, nullptr);
        });
    }
    // The time or x axis.
    {
        // The axis panel's y counts from the plot panel, which itself lies at the top of the
        // chart.
        origin(PlotPanel->x() + offset.x() + 2, XAxisPanel->y() + offset.y() + 2);
        const double axisW = XScale->width() * s;
        const auto pixel = [&](double x) { return Truncated((x - xmin) * axisW / (xmax - xmin)); };
        if (fill)
            painter.fillRect(QRectF(pixel(xmin), 0, pixel(xmax) - pixel(xmin), XAxisHeight * s),
                             XAxisPanel->palette().color(QPalette::Window));
        painter.setFont(PrintFont(RoundPixels(s * 11)));
        painter.setPen(QPen(ink(XScale->TextColor), 0));
        const QFontMetricsF metrics(painter.font(), painter.device());
        ForEachMultiple(xmin, xmax, XScale->Step, true, [&](Extended k) {
            const double x = pixel(static_cast<double>(k));
            if (!Printable(x))
                return;
            painter.drawLine(QPointF(x, 0), QPointF(x, std::trunc(2 * s)));
            const QString text = AnsiToQString(XScale->LabelText(k));
            const double left = x - metrics.horizontalAdvance(text) / 2;
            // A label that would stick out on either side is left out; its tick is already drawn.
            if (left < 0 || left + metrics.horizontalAdvance(text) > axisW)
                return;
            BoxedText(painter, QPointF(left, std::trunc(2 * s)), text, nullptr);
            if (TimeMode() == tmUhrzeit && k > 0) {
                const QString date = AnsiToQString(FormatDateAndTime(static_cast<double>(k), StartZeit()));
                BoxedText(painter, QPointF(x - metrics.horizontalAdvance(date) / 2, std::trunc(15 * s)), date, nullptr);
            }
        });
    }
    // The plot area: background, grid, zero lines, annotations, frame.
    origin(PlotPanel->x() + offset.x() + 2, offset.y() + 2);
    const double areaW = Raster->width() * s, areaH = Raster->height() * s;
    const QRectF area(0, 0, areaW, areaH);
    const auto px = [&](double x) { return Truncated((x - xmin) * areaW / (xmax - xmin)); };
    const auto py = [&](double y) { return Truncated(areaH - (y - ymin) * areaH / (ymax - ymin)); };
    {
        painter.setClipRect(area);
        if (fill)
            painter.fillRect(area, plotColour);
        painter.setPen(QPen(ink(Raster->GridColor), 0));
        ForEachMultiple(xmin, xmax, static_cast<double>(Raster->XStep), false, [&](Extended k) {
            const double x = px(static_cast<double>(k));
            // The line on the left edge is left to the frame.
            if (Printable(x) && x > 0)
                painter.drawLine(QPointF(x, 0), QPointF(x, areaH));
        });
        ForEachMultiple(ymin, ymax, static_cast<double>(Raster->YStep), false, [&](Extended k) {
            const double y = py(static_cast<double>(k));
            if (Printable(y) && y > 0)
                painter.drawLine(QPointF(0, y), QPointF(areaW, y));
        });
        painter.setPen(QPen(ink(Raster->ZeroLineColor), 0));
        // Drawn when 0 lies strictly inside the range; on the edge it would fall on the frame.
        if (xmin < 0 && 0 < xmax)
            painter.drawLine(QPointF(px(0), 0), QPointF(px(0), areaH));
        if (ymin < 0 && 0 < ymax)
            painter.drawLine(QPointF(0, py(0)), QPointF(areaW, py(0)));
        for (const auto& label : Raster->Annotations) {
            const double pointX = static_cast<double>(label->PointX), pointY = static_cast<double>(label->PointY);
            // An annotation is printed when the point it marks is in view, wherever its label
            // lies.
            if (!(pointX > xmin && pointX < xmax && pointY > ymin && pointY < ymax))
                continue;
            const double lx = px(static_cast<double>(label->LabelX)), ly = py(static_cast<double>(label->LabelY));
            if (!Printable(lx) || !Printable(ly))
                continue;
            painter.setPen(hairline);
            // The line runs to the label's middle; the label's white box, drawn afterwards, covers
            // that end.
            painter.drawLine(QPointF(px(pointX), py(pointY)),
                             QPointF(lx + RoundPixels(label->width() * s / 2), ly + RoundPixels(label->height() * s / 2)));
            QFont font = PrintFont(RoundPixels(std::abs(label->Font.Height) * s));
            font.setBold(label->Font.Style & fsBold);
            font.setItalic(label->Font.Style & fsItalic);
            painter.setFont(font);
            painter.setPen(QPen(ink(label->Font.Color), 0));
            const QColor white(Qt::white);
            BoxedText(painter, QPointF(lx, ly), AnsiToQString(label->Text()), &white);
        }
        // The frame lies on the border of the clip area, which would cut off part of its lines.
        painter.setClipping(false);
        painter.setPen(QPen(ink(Raster->GridColor), 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(px(xmin), py(ymax), px(xmax) - px(xmin), py(ymin) - py(ymax)));
    }
    // The headline centred above the chart, the comment lines below it.
    const double panelW = PlotPanel->width() * s;
    painter.setPen(black);
    if (!PrintHeadline.empty()) {
        const QString text = AnsiToQString(PrintHeadline);
        painter.setFont(FittedFont(painter, PrintFont(RoundPixels(unitHeight * s), true), text, panelW));
        const QFontMetricsF metrics(painter.font(), painter.device());
        // The origin is still the plot's upper left corner, so the negative y puts the headline
        // above it, in the room the offset leaves.
        BoxedText(painter,
                  QPointF(RoundPixels((panelW - metrics.horizontalAdvance(text)) / 2),
                          -RoundPixels(metrics.height() * 1.5)),
                  text, nullptr);
    }
    if (!PrintComment.empty()) {
        QFont font = PrintFont(RoundPixels(unitHeight * 2 / 3 * s));
        // The font shrinks from line to line until the widest fits, so all comment lines share one
        // size.
        for (const AnsiString& line : PrintComment)
            font = FittedFont(painter, font, AnsiToQString(line), panelW);
        painter.setFont(font);
        const double lineHeight = QFontMetricsF(font, painter.device()).height();
        for (std::size_t i = 0; i < PrintComment.size(); ++i)
            BoxedText(painter,
                      QPointF(RoundPixels(YScale->x() * s),
                              RoundPixels((i + 1) * lineHeight + PlotPanel->height() * s)),
                      AnsiToQString(PrintComment[i]), nullptr);
    }
    // The traces, clipped to the plot area.
    painter.setClipRect(area);
    for (const auto& curve : Curves) {
        if (curve->Points.size() < 2)
            continue;
        // One wider than the curve's pen width before scaling: width 1 at scale 5 gives 10 pixels.
        QPen pen(ink(curve->Color), RoundPixels((curve->PenWidth + 1) * s));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        // Drawn segment by segment, so a point that cannot be printed leaves a gap instead of
        // joining its neighbours.
        for (std::size_t i = 1; i < curve->Points.size(); ++i) {
            const RecorderSample& a = *curve->Points[i - 1];
            const RecorderSample& b = *curve->Points[i];
            const double x0 = px(a.Time), y0 = py(a.Value), x1 = px(b.Time), y1 = py(b.Value);
            if (Printable(x0) && Printable(y0) && Printable(x1) && Printable(y1))
                painter.drawLine(QPointF(x0, y0), QPointF(x1, y1));
        }
    }
    painter.setClipping(false);
    // The corner labels in a box of the plot's colour (white without background).
    const QColor box = fill ? plotColour : QColor(Qt::white);
    // Both corner labels are printed in the time label's colour.
    const QColor labelInk = blackWhite ? black : TimeLabel->palette().color(QPalette::WindowText);
    painter.setPen(labelInk);
    if (!UnitLabel->text().isEmpty()) {
        painter.setFont(PrintFont(RoundPixels(QFontInfo(UnitLabel->font()).pixelSize() * s), true));
        BoxedText(painter, QPointF(RoundPixels(3 * s), RoundPixels(3 * s)), UnitLabel->text(), &box);
    }
    if (!TimeLabel->text().isEmpty()) {
        painter.setFont(PrintFont(RoundPixels(QFontInfo(TimeLabel->font()).pixelSize() * s), true));
        const QFontMetricsF metrics(painter.font(), painter.device());
        // Placed from the lower right corner with the same 5 chart pixels of distance that Layout
        // uses.
        BoxedText(painter,
                  QPointF(RoundPixels(panelW) - metrics.horizontalAdvance(TimeLabel->text()) - RoundPixels(5 * s),
                          RoundPixels(areaH) - metrics.height() - RoundPixels(5 * s)),
                  TimeLabel->text(), &box);
    }
    painter.restore();
}

// False when the job cannot be started, in which case nothing is drawn; otherwise the result of
// ending it.
bool TGraf::PrintOn(QPrinter& printer)
{
    printer.setDocName(QStringLiteral("Plot"));
    QPainter painter;
    if (!BeginPrintJob(painter, printer)) {
        return false;
    }
    DrawChart(painter, QSize(printer.width(), printer.height()), TChartTarget::Printer, PrintBlackWhite,
              PrintBackground);
    return EndPrintJob(painter, printer);
}

void TGraf::PrintDirect()
{
    QPrinter printer(QPrinter::HighResolution);
    // An index not below the number of printers is replaced by -1.
    SelectPrinter(printer, PrinterIndex < PrinterCount() ? PrinterIndex : -1);
    printer.setPageOrientation(PrintOrientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    PrintOn(printer);
}

void TGraf::PrintWithPreview()
{
    ::PrintWithPreview(*this, this,
                       {[this](QPainter& painter, TPreviewDlg& dialog) {
                            // The preview follows the dialog's check boxes, while PrintOn goes by
                            // the stored settings.
                            DrawChart(painter, dialog.pvPaintBox->size(), TChartTarget::Preview,
                                      dialog.CB_SW->isChecked(), dialog.cb_Hintergrund->isChecked(), &dialog);
                        },
                        [this](QPrinter& printer) { PrintOn(printer); }});
}

void TGraf::CopyToClipboard()
{
    // At least one pixel each way, since Qt cannot paint on an empty image.
    QImage picture(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        // The block ends the painter before the picture is handed to the clipboard.
        QPainter painter(&picture);
        DrawChart(painter, picture.size(), TChartTarget::Bitmap, false, true);
    }
    QApplication::clipboard()->setImage(picture);
}
