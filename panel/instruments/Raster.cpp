/*
 * Draws a zoomable plot area with grid, zero lines and movable text labels, and holds the axis
 * rules behind it. SetView is the centre: it checks the limits, then derives the grid steps and
 * label positions from them. Labels store their place in axis values and are converted to pixels
 * by ValueToX and ValueToY; dragging one converts back through PixelToX and PixelToY. Label
 * callbacks lead into the plot area, which owns the labels and removes deleted ones by timer.
 * Traces are painted by the PaintTraces callback, between the grid and the zoom rectangle.
 */
#include "panel/instruments/Raster.h"

#include "engine/Publics.h"
#include "panel/framework/FP_Element.h"
#include "panel/instruments/DLG_Kommentar.h"
#include "platform/AnsiText.h"
#include "platform/Colors.h"
#include "platform/Fonts.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The round durations a time axis steps by once a second is too fine.
constexpr std::array<Extended, 25> Ladder = {
    2,       5,        10,       30,       60,        120,       300,       600,      1800,
    3600,    7200,     21600,    43200,    86400,     172800,    432000,    864000,   1728000,
    2592000, 4320000,  8640000,  17280000, 43200000,  86400000,  172800000};

// Borrows a temporary canvas for the conversion, so labels use the same device font as canvas
// drawing.
QFont QtFont(const TFont& font)
{
    TCanvas metrics;
    metrics.Font = font;
    return metrics.DeviceFont();
}

} // namespace

// ---- Shared rules of the axes and the plot area

Integer PixelOf(long double value, Integer offScale)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, also
    // yields offScale. The limit lies 1000 below the largest 32-bit integer, leaving room for
    // small offsets added to the result.
    if (!(std::fabs(value) < 2147482647.0L))
        return offScale;
    return static_cast<Integer>(std::nearbyint(value));
}

// Finds a grid step whose lines are readably far apart, measured in pixels through the given
// function. Plain axes, and time spans up to one second, use 1, 2 or 5 times a power of ten;
// longer time spans use round durations. An empty or non-finite span returns 1. Example: 0 to 20
// over 401 pixels starts at step 100, settles at 10 (200 pixels) and is halved to 5 (100 pixels).
Extended XAxisStep(Extended xmin, Extended xmax, Byte timeMode, const std::function<Integer(Extended)>& pixel,
                   bool halfGrid)
{
    const Extended span = std::fabs(xmax - xmin);
    Extended step = 1;
    if (!(span > 0) || !std::isfinite(span))
        return step;
    // Widened to 64 bits before subtracting, since an off-scale position could overflow the
    // difference.
    auto p = [&] { return Int64(pixel(xmin + step)) - pixel(xmin); };
    auto settle = [&] {
        // The round limit ends the search when no step can reach 50 to 500 pixels, as in an area
        // one pixel wide where the distance stays 0.
        for (int round = 0; round < 20; ++round) {
            const Int64 d = p();
            if (d < 50)
                step *= 10;
            else if (d > 500)
                step /= 10;
            else
                break;
        }
    };
    if (timeMode == tmNone || span <= 1) {
        if (step >= span)
            while (step >= span)
                step /= 10;
        else
            while (!(step > span))
                step *= 10;
        settle();
        const bool plain = timeMode == tmNone;
        if (p() > (plain ? 200 : 250))
            step /= 5;
        if (p() > (plain ? 80 : 100))
            step /= 2;
        return step;
    }
    if (p() > 500)
        step /= 10;
    if (p() > 250)
        step /= 5;
    if (p() > 100)
        step /= 2;
    // The loop runs on after a match, but once a duration gives 50 pixels or more the later ones
    // no longer apply. At one pixel per second it passes 2, 5, 10 and 30 and stays at 60; halfGrid
    // then makes it 30.
    for (const Extended seconds : Ladder)
        if (p() < 50)
            step = seconds;
    if (halfGrid && p() > 40)
        step /= 2;
    return step;
}

// Works like the plain branch of XAxisStep with tighter distances, taking the absolute value
// because pixel rows grow downwards. Example: 0 to 10 over 201 rows starts at step 100, drops to
// 10 (200 rows) and is divided by 5, giving 2 (40 rows).
Extended YAxisStep(Extended ymin, Extended ymax, const std::function<Integer(Extended)>& pixel)
{
    const Extended span = std::fabs(ymax - ymin);
    Extended step = 1;
    if (!(span > 0) || !std::isfinite(span))
        return step;
    auto d = [&] { return std::abs(Int64(pixel(ymin + step)) - pixel(ymin)); };
    if (step >= span)
        while (step >= span)
            step /= 10;
    else
        while (!(step > span))
            step *= 10;
    for (int round = 0; round < 20; ++round) {
        const Int64 distance = d();
        if (distance < 20)
            step *= 10;
        else if (distance > 200)
            step /= 10;
        else
            break;
    }
    if (d() > 100)
        step /= 5;
    if (d() > 40)
        step /= 2;
    return step;
}

AnsiString AxisNumberText(Extended value, int exponentDigits)
{
    return LocaliseDecimalSeparator(FormatGeneral(value, 4, exponentDigits));
}

// A duration axis shows plain numbers while both ends lie strictly within 60 seconds of zero, and
// formatted durations beyond that. The choice depends on the view, not on x, so all texts of one
// axis share a form.
AnsiString TimeValueText(Extended x, Byte timeMode, Extended xmin, Extended xmax, TDateTime startZeit,
                         int exponentDigits)
{
    const auto within = [](Extended v) { return v > -60 && v < 60; };
    switch (timeMode) {
    case tmZeit:
        if (within(xmin) && within(xmax))
            return AxisNumberText(x, exponentDigits);
        return FormatDuration(static_cast<double>(x));
    case tmUhrzeit: return FormatClockTime(true, static_cast<double>(x), startZeit);
    default: return AxisNumberText(x, exponentDigits);
    }
}

// ---- Annotations

TKommentar::TKommentar(QWidget* parent, const AnsiString& text) : QLabel(parent)
{
    Font.Name = ArialFamily;
    Font.Height = 12;
    // Without this the label would not fill its background with the white set below.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    setMargin(2);
    // The font has to be set before SetText, whose adjustSize measures the text with it.
    setFont(QtFont(Font));
    setCursor(Qt::SizeAllCursor);
    SetText(text);
}

AnsiString TKommentar::Text() const
{
    return QStringToAnsi(text());
}

void TKommentar::SetText(const AnsiString& text)
{
    setText(AnsiToQString(text));
    adjustSize();
}

void TKommentar::SetFont(const TFont& font)
{
    Font = font;
    setFont(QtFont(font));
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, ColorToQColor(font.Color));
    setPalette(colours);
    adjustSize();
}

// The dialog works on copies, so any result other than OK leaves text, anchor point and font as
// they were.
void TKommentar::Edit()
{
    TKommentarDlg dlg(this);
    dlg.Text = Text();
    dlg.PointX = PointX;
    dlg.PointY = PointY;
    dlg.Font = Font;
    const Integer result = dlg.ShowModal();
    if (result == mrOk) {
        SetText(dlg.Text);
        PointX = dlg.PointX;
        PointY = dlg.PointY;
        SetFont(dlg.Font);
        if (OnPosChange)
            OnPosChange(this);
    }
    // Ends any drag still marked as active, so the label does not follow the pointer after the
    // dialog closes.
    dragging_ = false;
    if (result == TKommentarDlg::mrDelete) {
        // Set before the callback, because DeleteFlagged removes only labels that carry this flag.
        Delete = true;
        if (OnDelete)
            OnDelete(this);
    }
}

void TKommentar::mousePressEvent(QMouseEvent* event)
{
    dragging_ = true;
    dragOrigin_ = event->position().toPoint();
}

void TKommentar::mouseMoveEvent(QMouseEvent* event)
{
    // The first move after a double click is swallowed and ends any drag, so closing the dialog
    // does not make the label jump.
    if (justDoubleClicked_) {
        justDoubleClicked_ = false;
        dragging_ = false;
    } else if (dragging_) {
        // Event positions are relative to the label, so this keeps the grabbed spot under the
        // pointer. A label at x 100, grabbed at 5 with the pointer now at 12, moves to 107.
        move(pos() + event->position().toPoint() - dragOrigin_);
    }
}

void TKommentar::mouseReleaseEvent(QMouseEvent*)
{
    dragging_ = false;
    if (OnPosChange)
        OnPosChange(this);
}

void TKommentar::mouseDoubleClickEvent(QMouseEvent*)
{
    // Set before Edit, which returns only after the dialog has closed.
    justDoubleClicked_ = true;
    Edit();
}

// ---- The plot area

TRaster::TRaster(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::CrossCursor);
    // Delivers moves without a pressed button, which the cursor texts need.
    setMouseTracking(true);
    // Qt no longer clears the area beforehand, so paintEvent must fill all of it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    deleteTimer_.setInterval(50);
    connect(&deleteTimer_, &QTimer::timeout, this, [this] { DeleteFlagged(); });
}

// The labels live on the parent: they go first, while the plot area still is.
TRaster::~TRaster()
{
    Annotations.clear();
}

Integer TRaster::ValueToX(Extended x) const
{
    // The added 1, taken off again below, changes how exact halves round: nearbyint goes to the
    // even neighbour by default, so 0.5 becomes 1.5, then 2, and ends as pixel 1 instead of 0. The
    // off-scale marker is returned without the subtraction so that it stays recognisable.
    const long double v = (width() - 1) / (XMax - XMin) * (x - XMin) + 1;
    const Integer pixel = PixelOf(v, OffScaleX);
    return pixel == OffScaleX ? pixel : pixel - 1;
}

Integer TRaster::ValueToY(Extended y) const
{
    return PixelOf(height() - 1 - (height() - 1) / (YMax - YMin) * (y - YMin), OffScaleY);
}

// The exact inverses of ValueToX and ValueToY: a value read at a pixel is
// drawn at that pixel again, so labels do not creep with each drag or zoom.
Extended TRaster::PixelToX(Integer pixel) const
{
    // The lower bound of 1 avoids dividing by zero in an area one pixel wide. With 101 pixels
    // showing 0 to 10, pixel 50 gives 5.
    return XMin + (XMax - XMin) * pixel / std::max(width() - 1, 1);
}

Extended TRaster::PixelToY(Integer pixel) const
{
    return YMin + (YMax - YMin) * (height() - 1 - pixel) / std::max(height() - 1, 1);
}

// Accepts limits in either order. A span below 1e-15, above 1e15 or NaN on either axis leaves the
// whole old view in place. It requests no repaint itself.
void TRaster::SetView(double xmin, double xmax, double ymin, double ymax)
{
    if (xmin > xmax)
        std::swap(xmin, xmax);
    if (ymin > ymax)
        std::swap(ymin, ymax);
    const auto refused = [](double span) { return !(span >= 1e-15 && span <= 1e15); };
    if (refused(xmax - xmin) || refused(ymax - ymin))
        return;
    XMin = xmin;
    YMin = ymin;
    // Keeps the span at a thousandth of the lower limit's size or more: 5000 to 5001 becomes 5000
    // to 5005.
    XMax = std::max<Extended>(xmax, XMin + std::fabs(XMin) / 1000);
    YMax = std::max<Extended>(ymax, YMin + std::fabs(YMin) / 1000);
    ComputeGridSteps();
    for (const auto& label : Annotations)
        PlaceLabel(*label);
}

// Measures through the current limits and widget size, so it must run after the limits are
// assigned.
void TRaster::ComputeGridSteps()
{
    XStep = XAxisStep(XMin, XMax, TimeMode, [this](Extended v) { return ValueToX(v); }, true);
    YStep = YAxisStep(YMin, YMax, [this](Extended v) { return ValueToY(v); });
}

// Adds the plot area's own position because labels are normally its siblings, placed in the
// parent's coordinates.
void TRaster::PlaceLabel(TKommentar& label) const
{
    label.move(ValueToX(label.LabelX) + x(), ValueToY(label.LabelY) + y());
}

void TRaster::WireAnnotation(TKommentar& label)
{
    label.OnPosChange = [this](TKommentar* moved) { AnnotationMoved(*moved); };
    // The annotation is still inside its own handler: it goes a tick later.
    label.OnDelete = [this](TKommentar*) { deleteTimer_.start(); };
    label.show();
}

AnsiString TRaster::AnnotationText(Integer px, Integer py) const
{
    const Extended x = PixelToX(px);
    AnsiString text;
    // The same test as in TimeValueText decides here whether the value needs the "x=" prefix;
    // durations and clock times go without it.
    if (TimeMode == tmNone || (TimeMode == tmZeit && XMin > -60 && XMin < 60 && XMax > -60 && XMax < 60))
        text = "x=" + AxisNumberText(x, 4);
    else
        text = TimeValueText(x, TimeMode, XMin, XMax, StartZeit, 4);
    return text + " ; y=" + AxisNumberText(PixelToY(py), 4);
}

TKommentar* TRaster::AddAnnotation(Integer x, Integer y)
{
    // The label starts 10 pixels right of and below the annotated point, so the point stays
    // visible and the connecting line has some length.
    TKommentar* label = AddAnnotation(AnnotationText(x, y), PixelToX(x + 10), PixelToY(y + 10), PixelToX(x),
                                      PixelToY(y));
    update();
    return label;
}

// The coordinates must be set before PlaceLabel reads them. Annotations owns the label, so the
// returned pointer is valid only until the label is deleted or the list is cleared; destroying it
// also detaches it from its Qt parent.
TKommentar* TRaster::AddAnnotation(const AnsiString& text, Extended labelX, Extended labelY, Extended pointX,
                                   Extended pointY)
{
    auto label = std::make_unique<TKommentar>(parentWidget() ? parentWidget() : this, text);
    label->LabelX = labelX;
    label->LabelY = labelY;
    label->PointX = pointX;
    label->PointY = pointY;
    PlaceLabel(*label);
    WireAnnotation(*label);
    Annotations.push_back(std::move(label));
    return Annotations.back().get();
}

void TRaster::ClearAnnotations()
{
    Annotations.clear();
    // A pending deletion has nothing left to remove.
    deleteTimer_.stop();
    update();
}

// Reverses PlaceLabel, storing the new position as axis values so that the label keeps its place
// in the data on the next zoom. The repaint redraws the line to its point.
void TRaster::AnnotationMoved(TKommentar& label)
{
    label.LabelY = PixelToY(label.y() - y());
    label.LabelX = PixelToX(label.x() - x());
    update();
}

void TRaster::DeleteFlagged()
{
    // The timer repeats by default; stopping it makes each request a single run, which removes all
    // labels flagged by then.
    deleteTimer_.stop();
    std::erase_if(Annotations, [](const std::unique_ptr<TKommentar>& label) { return label->Delete; });
    update();
}

// Shifts the existing picture n pixels left, so that only the strip uncovered at the right needs
// painting. The limits are not changed here.
void TRaster::DrawNewColumns(Integer n)
{
    if (n <= 0)
        return;
    // Inside the frame: the exposed columns at the right are painted anew,
    // grid and traces clipped to them.
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    if (n >= inner.width())
        update();
    else
        scroll(-n, 0, inner);
}

// Paints from back to front: background, frame, grid, zero lines, label lines, traces and finally
// the zoom rectangle, which must see the finished picture to invert it.
void TRaster::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    const Integer w = width(), h = height();
    const QColor background = parentWidget() ? parentWidget()->palette().color(QPalette::Window) : QColor(Qt::white);
    const QColor grid = ColorToQColor(GridColor);
    painter.fillRect(rect(), background);
    PixelLine(painter, 0, 0, w - 1, 0, grid);
    PixelLine(painter, w - 1, 0, w - 1, h - 1, grid);
    PixelLine(painter, w - 1, h - 1, 0, h - 1, grid);
    PixelLine(painter, 0, h - 1, 0, 0, grid);
    ForEachMultiple(XMin, XMax, XStep, false, [&](Extended k) {
        const Integer px = ValueToX(k);
        PixelLine(painter, px, 0, px, h, grid);
    });
    const Integer left = ValueToX(XMin), right = ValueToX(XMax);
    ForEachMultiple(YMin, YMax, YStep, false, [&](Extended k) {
        const Integer py = ValueToY(k);
        PixelLine(painter, left, py, right, py, grid);
    });
    const QColor zero = ColorToQColor(ZeroLineColor);
    const Integer zeroX = ValueToX(0), zeroY = ValueToY(0);
    // Skips the zero line when zero lies outside the view, including the case of an off-scale
    // position outside the widget.
    if (zeroX >= 0 && zeroX < w)
        PixelLine(painter, zeroX, ValueToY(YMax), zeroX, ValueToY(YMin), zero);
    if (zeroY >= 0 && zeroY < h)
        PixelLine(painter, left, zeroY, right, zeroY, zero);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(zero, 1));
    // Through pixel centres, so the line ends sharp on the annotated pixel.
    for (const auto& label : Annotations)
        painter.drawLine(QPointF(ValueToX(label->PointX) + 0.5, ValueToY(label->PointY) + 0.5),
                         QPointF(ValueToX(label->LabelX) + label->width() / 2.0,
                                 ValueToY(label->LabelY) + label->height() / 2.0));
    if (PaintTraces)
        PaintTraces(painter);
    if (zoomRect_) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        // White combined by exclusive-or inverts what lies beneath, so the rectangle shows on
        // light and dark parts alike.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // Normalised because a drag to the left or upwards gives a negative width or height.
        painter.drawRect(zoomRect_->normalized());
    }
}

void TRaster::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || Recording || NoZoomRect)
        return;
    zoomStart_ = event->position().toPoint();
    zoomRect_ = QRect(zoomStart_, zoomStart_);
    update();
}

void TRaster::mouseMoveEvent(QMouseEvent* event)
{
    // While recording, the cursor texts keep their last values and a started zoom rectangle stops
    // growing.
    if (Recording)
        return;
    const QPoint at = event->position().toPoint();
    CursorXText = (TimeMode == tmNone ? "x = " : "t = ") + TimeValueText(PixelToX(at.x()), TimeMode, XMin, XMax,
                                                                        StartZeit, 4);
    CursorYText = "y = " + AxisNumberText(PixelToY(at.y()), 4);
    if (OnCursorMove)
        OnCursorMove();
    if (zoomRect_ && !NoZoomRect) {
        zoomRect_ = QRect(zoomStart_, at);
        update();
    }
}

void TRaster::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !zoomRect_)
        return;
    const QPoint end = event->position().toPoint();
    // Removed before the checks below, so the rectangle disappears even if recording began during
    // the drag.
    zoomRect_.reset();
    update();
    if (Recording || NoZoomRect)
        return;
    // The old limits are kept for comparison because SetView may refuse the new ones: a click
    // without movement gives a span of 0 and must not report a change.
    const Extended oldView[4] = {XMin, XMax, YMin, YMax};
    SetView(static_cast<double>(PixelToX(std::min(zoomStart_.x(), end.x()))),
            static_cast<double>(PixelToX(std::max(zoomStart_.x(), end.x()))),
            static_cast<double>(PixelToY(std::max(zoomStart_.y(), end.y()))),
            static_cast<double>(PixelToY(std::min(zoomStart_.y(), end.y()))));
    const Extended newView[4] = {XMin, XMax, YMin, YMax};
    if (!std::equal(std::begin(oldView), std::end(oldView), std::begin(newView)) && OnChange)
        OnChange();
}

// Handles the second press without calling mousePressEvent, so no zoom rectangle starts.
// NoZoomRect does not block annotations; recording does.
void TRaster::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !Recording)
        AddAnnotation(event->position().toPoint().x(), event->position().toPoint().y());
}
