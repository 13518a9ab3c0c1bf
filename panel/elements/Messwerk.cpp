/*
 * Turns an angle into a needle position and a scale for eight case layouts, and paints both. Each
 * timer tick moves CurrentAngle towards TargetAngle and passes it to DrawNeedle, which asks for a
 * repaint only when the tip reaches another pixel. paintEvent rebuilds the dial picture if it is
 * stale, copies it, draws the needle on top and restarts the timer. GetCentre, ScaleAt, TipAt,
 * TickAngle and LayoutTexts each branch on MeterType and must agree for every layout. Changed
 * settings reach the dial only after InvalidateDial, a resize or a new pixel ratio.
 */
#include "panel/elements/Messwerk.h"

#include "engine/Gradient.h"
#include "panel/framework/DisplayThrottle.h"
#include "platform/AnsiText.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/Fonts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The angle the scale spans, so (angle - pi) / Quarter runs from -0.5 at the right end to 0.5 at
// the left end.
constexpr double Quarter = std::numbers::pi / 2;

// Round half to even; trunc toward zero.
double Round(double v)
{
    // nearbyint follows the current rounding mode, by default half to even: 87.5 gives 88, 12.5
    // gives 12.
    return std::nearbyint(v);
}

// The measured size of a label in its font.
QSize HolderSize(const tmesswerk::TTextHolder& holder, const AnsiString& text)
{
    // The same font DrawTexts prints with, so centred and right-aligned labels fit their places.
    const QFontMetrics metrics(MeterFont(holder.FontHeight));
    return {metrics.horizontalAdvance(AnsiToQString(text)), metrics.height()};
}

} // namespace

// The sign of the height is dropped. A height of 0, which -h / 10 gives for a dial under 10 pixels
// high, becomes 1 because Qt needs a pixel size above zero.
QFont MeterFont(Integer fontHeight)
{
    QFont font(ArialFamily);
    font.setBold(true);
    // The character height in pixels: the font's em size.
    font.setPixelSize(std::max(1, std::abs(fontHeight)));
    return font;
}

tmesswerk::tmesswerk(QWidget* parent) : QWidget(parent), MirrorColor(clBtnFace)
{
    // Mouse events pass through to the parent as if the movement were not there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setEnabled(false);
    // Only the interval is set here; paintEvent starts the timer.
    InertiaTimer.setInterval(50);
    QObject::connect(&InertiaTimer, &QTimer::timeout, this, [this] { InertiaTick(); });
    Centre = GetCentre();
}

// ---- Geometry

Integer tmesswerk::Base() const
{
    return MeterType == 2 || MeterType == 3 ? width() : height();
}

Integer tmesswerk::ScaleRadius() const
{
    // The eighth is an integer division: a base of 100 gives 112. In layout 0 the centre is then
    // at y = 150, which puts the top of the arc at 38.
    const Integer b = Base();
    return b + b / 8;
}

// The origin for ScaleAt and TipAt. Layouts 0 to 3 put it half a height or width outside the
// widget, 4 to 7 near a corner, a tenth of the width and an eighth of the height inside: 100 by
// 100 in layout 4 gives (10, 88).
QPoint tmesswerk::GetCentre() const
{
    const Integer w = width(), h = height();
    const auto r = [](double v) { return static_cast<Integer>(Round(v)); };
    switch (MeterType) {
    case 2: return {-(w / 2), h / 2};
    case 3: return {w + w / 2, h / 2};
    case 4: return {r(w / 10.0), r(h - 1.25 * h / 10)};
    case 5: return {r(w - w / 10.0), r(h - 1.25 * h / 10)};
    case 6: return {r(w / 10.0), r(1.25 * h / 10)};
    case 7: return {r(w - w / 10.0), r(1.25 * h / 10)};
    default: return {w / 2, h + h / 2};
    }
}

// Layouts 1 to 3 are straight: f runs along the scale, and r shifts the point across it at three
// times its value. In layout 1 with a height of 100, y is 150 - 3r + 250, so r = 112 gives 64 and
// r = 126 gives 22. In layouts 4 to 7 phi runs from pi/2 to pi and the radius shrinks to 0.6 r.
QPointF tmesswerk::ScaleAt(double r, double angle, bool exact) const
{
    const auto T = [exact](double v) { return exact ? v : std::trunc(v); };
    const auto R = [exact](double v) { return exact ? v : Round(v); };
    const QPoint c = GetCentre();
    const double cx = c.x(), cy = c.y(), w = width(), h = height();
    const double f = (angle - std::numbers::pi) / Quarter;
    const double phi = angle - std::numbers::pi / 4;
    const double q = 0.6 * r;
    switch (MeterType) {
    case 1: return {cx - R(0.8 * w * f), cy - 3 * r + R(2.5 * h)};
    case 2: return {cx + 3 * r - R(2.5 * w), cy - R(0.8 * h * f)};
    case 3: return {cx - 3 * r + R(2.5 * w), cy - R(0.8 * h * f)};
    case 4: return {cx + T(q * std::sin(phi)), cy + T(q * std::cos(phi))};
    case 5: return {cx - T(q * std::sin(phi)), cy + T(q * std::cos(phi))};
    case 6: return {cx + T(q * std::sin(phi)), cy - T(q * std::cos(phi))};
    case 7: return {cx - T(q * std::sin(phi)), cy - T(q * std::cos(phi))};
    default: return {cx + T(r * std::sin(angle)), cy + T(r * std::cos(angle))};
    }
}

// In layouts 2 to 5 the needle runs opposite to ScaleAt. In layout 2 LeftAngle gives f = 0.5, so
// the tip lies 0.4 h below the middle, while ScaleAt puts the same angle 0.4 h above it. TickAngle
// and the label places depend on these directions, so a sign changed here must be matched there.
QPointF tmesswerk::TipAt(double angle, bool exact) const
{
    const auto T = [exact](double v) { return exact ? v : std::trunc(v); };
    const auto R = [exact](double v) { return exact ? v : Round(v); };
    const QPoint c = GetCentre();
    const double cx = c.x(), cy = c.y(), w = width(), h = height();
    const double f = (angle - std::numbers::pi) / Quarter;
    const double phi = angle - std::numbers::pi / 4;
    // The quarter arcs' needle is a whole number of pixels long.
    const double l = Round(0.8 * h);
    switch (MeterType) {
    case 1: return {cx - R(0.8 * w * f), R(h / 3)};
    case 2: return {R(2 * w / 3), cy + R(0.8 * h * f)};
    case 3: return {R(w - 2 * w / 3), cy + R(0.8 * h * f)};
    case 4: return {cx - T(l * std::cos(phi)), cy - T(l * std::sin(phi))};
    case 5: return {cx + T(l * std::cos(phi)), cy - T(l * std::sin(phi))};
    case 6: return {cx + T(l * std::sin(phi)), cy - T(l * std::cos(phi))};
    case 7: return {cx - T(l * std::sin(phi)), cy - T(l * std::cos(phi))};
    default: {
        // A height of 100 gives 117.9, a little more than the arc's radius of 112, so the tip
        // crosses the scale line.
        const double length = h + h / 5.6;
        return {cx + T(length * std::sin(angle)), cy + T(length * std::cos(angle))};
    }
    }
}

QPoint tmesswerk::ScalePoint(double r, double angle) const
{
    return ScaleAt(r, angle, false).toPoint();
}

QPointF tmesswerk::ScalePointF(double r, double angle) const
{
    return ScaleAt(r, angle, true);
}

// DrawNeedle and paintEvent compare tips in whole pixels, so that movements too small to see cause
// no repaint.
QPoint tmesswerk::NeedleTip(double angle) const
{
    return TipAt(angle, false).toPoint();
}

QPointF tmesswerk::NeedleTipF(double angle) const
{
    return TipAt(angle, true);
}

double tmesswerk::TickAngle(Integer j) const
{
    // MSkalenteile must not be 0 here; DrawScale returns before it would ask.
    const double s = static_cast<double>(j) / MSkalenteile;
    // 9 * s + 1 runs from 1 to 10 and its logarithm from 0 to 1, so the first and last tick fall
    // on the ends of the scale. Half way, s = 0.5 gives log10(5.5) = 0.74, or 74 percent of the
    // quarter.
    const double lg = Quarter * std::log10(9 * s + 1);
    // Layouts 2 to 5 draw their scale mirrored to their needle.
    const bool mirrored = MeterType >= 2 && MeterType <= 5;
    switch (ScaleType) {
    // Tick 0 belongs where the needle stands at LeftAngle. In layout 2 that is the bottom, which
    // ScaleAt reaches with RightAngle.
    case LogRising: return mirrored ? RightAngle + lg : LeftAngle - lg;
    case LogFalling: return mirrored ? LeftAngle - lg : RightAngle + lg;
    default: return LeftAngle - Quarter * s;
    }
}

// Counts from call to call, so ticks must be passed in ascending order from 0, with k starting at
// 0. A start of 3 and a step of 5 make ticks 2, 7 and 12 major; a start of 0 or less makes none.
bool tmesswerk::IsMajorTick(Integer j, Integer& k) const
{
    ++k;
    const bool major = MGrossStart > 0 && (j + 1 == MGrossStart || (k == MGrossSchritt && j + 1 > MGrossStart));
    if (major)
        k = 0;
    return major;
}

// ---- The needle

void tmesswerk::DrawNeedle(double angle)
{
    const QPoint tip = NeedleTip(angle);
    // Until a needle has been drawn LastTip says nothing, so an equal tip must not suppress the
    // first request.
    if (tip == LastTip && NeedleDrawn)
        return;
    LastTip = tip;
    NeedleDrawn = true;
    // Painted at the display's pace: a value that changes in every step
    // costs the tip's computation only.
    RequestDisplayRepaint(this, repaintPending_);
}

void tmesswerk::InertiaTick()
{
    // With inertia 0 ShownAngle returns TargetAngle directly, and there is nothing to approach.
    if (Busy || MTraegheit == 0)
        return;
    // Taken once per tick, so the five steps share one distance. With t = 20, a distance of 0.3
    // gives steps of 0.3 / 10 / 6 = 0.005, and 1.2 gives 1.2 / 20 / 6 = 0.01, half the share of
    // the way.
    const double d = TargetAngle - CurrentAngle;
    const double t = MTraegheit;
    // RightAngle is the smaller angle and therefore the lower bound; std::clamp needs this order.
    const auto clamp = [this] { CurrentAngle = std::clamp(CurrentAngle, RightAngle, LeftAngle); };
    for (int i = 0; i < 5; ++i) {
        if (std::fabs(d) < 0.6) {
            CurrentAngle += d / (t / 2) / 6;
            clamp();
        } else {
            clamp();
            CurrentAngle += d / t / 6;
        }
        DrawNeedle(CurrentAngle);
    }
}

// ---- Labels

void tmesswerk::LayoutTexts()
{
    const Integer w = width(), h = height();
    const auto r = [](double v) { return static_cast<Integer>(Round(v)); };
    // Sets a holder's font height, then places it by its own size.
    const auto place = [](TTextHolder& holder, Integer fontHeight, auto at) {
        // The height must be set first, because HolderSize reads it from the holder.
        holder.FontHeight = fontHeight;
        const QSize size = HolderSize(holder, holder.Text);
        holder.Place = at(size.width(), size.height());
    };
    switch (MeterType) {
    case 0:
        place(UnitText, -h / 6, [&](int tw, int) { return QPoint(w / 2 - tw / 2, 12 * h / 20); });
        place(LeftText, -h / 10, [&](int, int) { return QPoint(w / 13, 12 * h / 14); });
        // Place is the top-left corner, so a right-aligned label subtracts its own width: w = 260
        // and tw = 30 give x = 260 - 20 - 30 = 210.
        place(RightText, -h / 10, [&](int tw, int) { return QPoint(w - w / 13 - tw, 12 * h / 14); });
        place(CaptionText, -h / 9, [&](int tw, int) { return QPoint(w / 2 - tw / 2, h / 9); });
        break;
    case 1:
        place(UnitText, -h / 6, [&](int tw, int) { return QPoint(w / 2 - tw / 2, r(16.0 * h / 20)); });
        place(LeftText, r(-h / 8.0), [&](int, int) { return QPoint(w / 13, r(h / 20.0)); });
        place(RightText, r(-h / 8.0), [&](int tw, int) { return QPoint(w - w / 13 - tw, r(h / 20.0)); });
        place(CaptionText, r(-h / 8.0), [&](int tw, int) { return QPoint(w / 2 - tw / 2, r(h / 20.0)); });
        break;
    case 2:
    case 3: {
        const Integer small = r(-h / 30.0 - 4);
        place(UnitText, -h / 30 - 4, [&](int, int th) { return QPoint(r(16.0 * w / 20), h / 2 - th / 2); });
        place(LeftText, small, [&](int, int th) { return QPoint(r(w / 4.0), h - th); });
        place(RightText, small, [&](int, int) { return QPoint(r(w / 4.0), 0); });
        place(CaptionText, small, [&](int, int th) { return QPoint(r(w / 20.0), h / 2 - th / 2); });
        break;
    }
    default: {
        // The quarter arcs: the unit inside the arc, the end values at the
        // ends of the needle's swing, the caption in a free corner. Per
        // layout 4..7: whether the left value, the right value and the
        // caption stand at the right edge, the caption at the bottom, and
        // the gap to the right edge.
        struct TQuarter {
            bool LeftAtRight, RightAtRight, CaptionAtRight, CaptionAtBottom;
            Integer Gap;
        };
        static constexpr TQuarter Quarters[4] = {
            {true, false, true, false, 2}, {false, true, false, false, 2},
            {false, true, true, true, 3}, {true, false, false, true, 3}};
        // MeterType must be 4 to 7 here, since it indexes the table.
        const TQuarter& q = Quarters[MeterType - 4];
        const double unitX = MeterType == 5 || MeterType == 7 ? 2.0 * w / 3 : w / 3.0;
        const double unitY = MeterType >= 6 ? h / 3.0 : 2.0 * h / 3;
        const auto x = [w, &q](bool atRight, int tw) { return atRight ? w - tw - q.Gap : 2; };
        place(UnitText, -h / 6, [&](int tw, int th) { return QPoint(r(unitX - tw / 2.0), r(unitY - th / 2.0)); });
        // In all four quarter layouts the needle's left end is at the bottom and its right end at
        // the top; only the side differs, and the table supplies it.
        place(LeftText, -h / 12, [&](int tw, int th) { return QPoint(x(q.LeftAtRight, tw), h - th); });
        place(RightText, -h / 12, [&](int tw, int) { return QPoint(x(q.RightAtRight, tw), 2); });
        place(CaptionText, -h / 9,
              [&](int tw, int th) { return QPoint(x(q.CaptionAtRight, tw), q.CaptionAtBottom ? h - th : 2); });
        break;
    }
    }
}

// ---- Painting

void tmesswerk::InvalidateDial()
{
    // Only marks the dial, so several changes in a row cost one rebuild at the next paint.
    dialValid_ = false;
    update();
}

void tmesswerk::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    InvalidateDial();
}

void tmesswerk::DrawScale(QPainter& painter) const
{
    if (ScaleType == NoScale)
        return;
    const Integer b = Base();
    const double r0 = ScaleRadius();
    const QColor ink = ColorToQColor(InkColor);
    // The arc.
    QPainterPath arc(ScalePointF(r0, RightAngle));
    // A chain of 100 chords serves curved and straight layouts alike, because ScaleAt decides the
    // shape.
    for (int i = 1; i <= 100; ++i)
        arc.lineTo(ScalePointF(r0, RightAngle + Quarter * i / 100));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ink, 1, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    painter.drawPath(arc);
    // The mirror arc inside it.
    const bool straight = MeterType >= 1 && MeterType <= 3;
    // Straight layouts triple a difference in radius and so take a smaller one. For a base of 100,
    // 4 becomes 12 pixels, against 10 in layout 0 and 0.6 * 10 = 6 in the quarter arcs.
    const double r1 = r0 - (straight ? b / 25 : b / 10);
    QPainterPath mirror(ScalePointF(r1, RightAngle));
    for (int i = 1; i <= 50; ++i)
        mirror.lineTo(ScalePointF(r1, RightAngle + Quarter * i / 50));
    painter.setPen(QPen(ColorToQColor(MirrorColor), 2, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    painter.drawPath(mirror);
    // The ticks: the end tick at the left end, then ticks 0..n.
    const double major = r0 + b / 7, minor = r0 + b / 12;
    painter.setPen(QPen(ink, 1, Qt::SolidLine, Qt::FlatCap));
    // Drawn ahead of the check below, so a scale without divisions still shows this tick.
    painter.drawLine(ScalePointF(r0, LeftAngle), ScalePointF(MGrossStart == 1 ? major : minor, LeftAngle));
    // No divisions (only a damaged file brings fewer than one): no ticks.
    if (MSkalenteile < 1)
        return;
    Integer k = 0;
    for (Integer j = 0; j <= MSkalenteile; ++j) {
        const double angle = TickAngle(j);
        const bool isMajor = IsMajorTick(j, k);
        painter.setPen(QPen(ink, 1, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(ScalePointF(r0, angle), ScalePointF(isMajor ? major : minor, angle));
    }
}

void tmesswerk::DrawTexts(QPainter& painter) const
{
    painter.setPen(ColorToQColor(InkColor));
    const auto print = [&painter](const TTextHolder& holder, const AnsiString& text) {
        const QFont font = MeterFont(holder.FontHeight);
        painter.setFont(font);
        // drawText takes the baseline while Place is the top edge, hence the added ascent.
        painter.drawText(holder.Place + QPoint(0, QFontMetrics(font).ascent()), AnsiToQString(text));
    };
    // The vertical scales append the unit to both end values and print neither a separate unit nor
    // the caption.
    if (MeterType == 2 || MeterType == 3) {
        print(LeftText, LeftText.Text + " " + UnitText.Text);
        print(RightText, RightText.Text + " " + UnitText.Text);
        return;
    }
    print(UnitText, UnitText.Text);
    print(CaptionText, CaptionText.Text);
    print(LeftText, LeftText.Text);
    print(RightText, RightText.Text);
}

void tmesswerk::PaintDial(QPainter& painter) const
{
    // Without a background the pixmap keeps its transparent fill, and the parent shows through.
    if (!Transparent) {
        TCanvas canvas(painter);
        DrawGradientRect(canvas, Rect(0, 0, width(), height()), BackgroundColor, ScaleColor(BackgroundColor, 1.08),
                         true, true);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    DrawScale(painter);
    DrawTexts(painter);
}

void tmesswerk::DrawNeedleLine(QPainter& painter, double angle) const
{
    const QPointF tip = NeedleTipF(angle);
    const double w = width(), h = height();
    // The needle is two pixels wide: a line and its neighbour to the right,
    // below or diagonally, as the layout lays it.
    QPointF from, offset;
    // In layouts 1 to 3 the needle starts at the widget's edge level with its tip, so it shifts in
    // parallel instead of turning.
    switch (MeterType) {
    case 1: from = {tip.x(), h - 1}; offset = {1, 0}; break;
    case 2: from = {1, tip.y()}; offset = {0, 1}; break;
    case 3: from = {w, tip.y()}; offset = {0, 1}; break;
    case 4:
    case 7: from = GetCentre(); offset = {1, 1}; break;
    case 5:
    case 6: from = GetCentre(); offset = {1, -1}; break;
    default: from = GetCentre(); offset = {1, 0}; break;
    }
    // Centres the two-pixel pen on the pair of pixels: offset (1, 0) gives a shift of (1, 0.5), so
    // a vertical needle at x covers columns x and x + 1.
    const QPointF shift = QPointF(0.5, 0.5) + offset / 2;
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = ColorToQColor(NeedleColor);
    painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(from + shift, tip + shift);
}

void tmesswerk::paintEvent(QPaintEvent*)
{
    // Stopped here and restarted at the end, so the next tick comes a full interval after the
    // paint.
    InertiaTimer.stop();
    Busy = true;
    Centre = GetCentre();
    const qreal ratio = devicePixelRatioF();
    // Comparing device pixels also catches a changed pixel ratio, as after a move to another
    // screen.
    if (!dialValid_ || dial_.size() != size() * ratio) {
        // Must precede PaintDial, which reads the places and font heights set here.
        LayoutTexts();
        dial_ = QPixmap(size() * ratio);
        dial_.setDevicePixelRatio(ratio);
        // A new pixmap has undefined content, and with Transparent set nothing else covers it.
        dial_.fill(Qt::transparent);
        QPainter dialPainter(&dial_);
        PaintDial(dialPainter);
        dialValid_ = true;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, dial_);
    const double angle = ShownAngle();
    DrawNeedleLine(painter, angle);
    // Records the painted tip, so DrawNeedle compares against what is on the screen.
    LastTip = NeedleTip(angle);
    NeedleDrawn = true;
    Busy = false;
    InertiaTimer.start();
}

QImage tmesswerk::LayoutPicture(Byte type, QSize size)
{
    tmesswerk movement(nullptr);
    // An unknown type falls back to layout 0, which keeps the quarter table's index in range.
    movement.MeterType = type < TypeCount ? type : 0;
    movement.MSkalenteile = 10;
    movement.MGrossSchritt = 5;
    movement.resize(size);
    movement.TargetAngle = std::numbers::pi - 0.3;
    // Makes ShownAngle return TargetAngle at once; no timer tick could move the needle within this
    // call.
    movement.MTraegheit = 0;
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    movement.render(&picture);
    return picture;
}
