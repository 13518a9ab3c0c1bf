/*
 * Draws a lamp with a gap and two bevelled rims at any angle, in a lit and an unlit picture of
 * which painting shows one. Sizes, depths and the angle lead through FitBounds to the box and
 * through BuildShapes to four nested outlines, which serve as widget mask and as the areas
 * RenderPicture fills. Setters that change the geometry call Reshape, those that change only the
 * look call Rerender; both just mark the pictures stale, and the next paint renders them. The halo
 * is a separate widget beside the lamp, kept in step by UpdateGlow.
 */
#include "panel/elements/IAgaloLED.h"

#include "panel/framework/DisplayThrottle.h"
#include "platform/Colors.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

Integer Clamp255(Integer v)
{
    return std::clamp(v, 0, 255);
}

// Red is the lowest byte of a colour, blue the third. Each channel stops at its limit instead of
// wrapping, 0xF0 + 32 giving 255; the high byte is dropped.
TColor ShiftColour(TColor colour, Integer amount)
{
    const Integer r = Clamp255(static_cast<Integer>(colour & 0xFF) + amount);
    const Integer g = Clamp255(static_cast<Integer>((colour >> 8) & 0xFF) + amount);
    const Integer b = Clamp255(static_cast<Integer>((colour >> 16) & 0xFF) + amount);
    return static_cast<TColor>(r | g << 8 | b << 16);
}

void ShiftBitmap(QImage& image, Integer amount)
{
    if (image.isNull())
        return;
    // The loop reads the lines as 32-bit pixels, so the format has to be settled first. Writing
    // detaches the image, so a picture that shared its data keeps its own pixels.
    image = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgb(Clamp255(qRed(p) + amount), Clamp255(qGreen(p) + amount), Clamp255(qBlue(p) + amount));
        }
    }
}

void FillRegion(QPainter& painter, const QRegion& region, const QColor& colour)
{
    for (const QRect& r : region)
        painter.fillRect(r, colour);
}

// Halves to even, as every rounding of the program.
Integer RoundEven(double v)
{
    // nearbyint follows the current rounding mode, by default to nearest even: 2.5 gives 2 and 3.5
    // gives 4.
    return static_cast<Integer>(std::nearbyint(v));
}

} // namespace

TColor DarkenColor32(TColor colour)
{
    return ShiftColour(colour, -32);
}

TColor LightenColor32(TColor colour)
{
    return ShiftColour(colour, 32);
}

void DarkenBitmap(QImage& image, Integer amount)
{
    ShiftBitmap(image, -amount);
}

void LightenBitmap(QImage& image, Integer amount)
{
    ShiftBitmap(image, amount);
}

// ---- The glow

// Adds the halo to what its parent and the siblings below it painted: each
// colour channel grows by the lamp colour's share of the halo's strength,
// strongest at the centre, within 255.
class TIAgaloLED::TGlow : public QWidget {
public:
    explicit TGlow(QWidget* parent) : QWidget(parent)
    {
        // The halo lies over the lamp and its neighbours; mouse events must pass through to them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

    void SetLook(TColor colour, Integer intensity)
    {
        if (colour == colour_ && intensity == intensity_)
            return;
        colour_ = colour;
        intensity_ = intensity;
        // An empty halo no longer has the widget's size, which makes the next paint build it anew.
        halo_ = QImage();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (halo_.size() != size())
            BuildHalo();
        QPainter painter(this);
        // Plus adds the channels and stops at 255. Black therefore changes nothing, and the halo
        // needs no transparency of its own.
        painter.setCompositionMode(QPainter::CompositionMode_Plus);
        painter.drawImage(0, 0, halo_);
    }

private:
    void BuildHalo()
    {
        halo_ = QImage(size(), QImage::Format_RGB32);
        const Integer w = std::max(width(), 1), h = std::max(height(), 1);
        const Integer rgb[3] = {static_cast<Integer>(colour_ & 0xFF), static_cast<Integer>((colour_ >> 8) & 0xFF),
                                static_cast<Integer>((colour_ >> 16) & 0xFF)};
        for (int row = 0; row < halo_.height(); ++row) {
            auto* line = reinterpret_cast<QRgb*>(halo_.scanLine(row));
            const double u = 2.0 * row / h - 1;
            for (int column = 0; column < halo_.width(); ++column) {
                const double v = 2.0 * column / w - 1;
                // The strength falls linearly from the centre to 0 at the middle of each edge; the
                // corners come out negative and are clamped to 0. With intensity 5 the centre has
                // 255 * 5 / 10 = 127.5, rounded to 128, and a point halfway to the edge 63.75,
                // rounded to 64.
                const Integer o = Clamp255(RoundEven((255 - 255 * std::sqrt(u * u + v * v)) * intensity_ / 10));
                line[column] = qRgb(o * rgb[0] / 255, o * rgb[1] / 255, o * rgb[2] / 255);
            }
        }
    }

    TColor colour_ = 0;
    Integer intensity_ = 0;
    QImage halo_;
};

void TIAgaloLED::UpdateGlow()
{
    // isHidden() tells whether the lamp itself is hidden, so a lamp that was shown inside a parent
    // not visible yet still gets its glow.
    const bool shown = parentWidget() && !isHidden() && ledOn_ && galoOn_ && galoSize_ > 0;
    if (!shown) {
        if (glow_)
            glow_->hide();
        return;
    }
    // The glow is a child of the lamp's parent, because it reaches beyond the lamp, whose bounds
    // and mask would cut it off. After a change of parent it has to be made again there.
    if (!glow_ || glow_->parentWidget() != parentWidget()) {
        delete glow_;
        glow_ = new TGlow(parentWidget());
    }
    glow_->SetLook(plasticColor_, galoIntensity_);
    // The halo surrounds the lamp evenly: a 24 by 14 lamp with size 10 gets a glow of 44 by 34.
    glow_->setGeometry(geometry().adjusted(-galoSize_, -galoSize_, galoSize_, galoSize_));
    glow_->raise();
    glow_->show();
}

void TIAgaloLED::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange)
        UpdateGlow();
}

void TIAgaloLED::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    UpdateGlow();
}

void TIAgaloLED::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    UpdateGlow();
}

// ---- Construction

TIAgaloLED::TIAgaloLED(QWidget* owner) : QWidget(owner)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    OnPicture = QImage(24, 14, QImage::Format_RGB32);
    OffPicture = QImage(24, 14, QImage::Format_RGB32);
    resize(24, 14);
    // The size the window is created with, as its first size change.
    SizeChanged();
    if (appliedSize_ != size()) {
        FitBounds();
        RenderPictures();
    }
}

TIAgaloLED::~TIAgaloLED()
{
    // The glow belongs to the parent widget and would otherwise stay on the panel after the lamp
    // is gone.
    delete glow_;
}

Integer TIAgaloLED::RimDepth() const
{
    // The distance from the lamp's body to the outer edge; a rim without a style takes no room.
    // Gap 1 with two rims of 2 gives 5, and 3 when one of them is off. The box and the outlines
    // are built on it, so a change of any part needs Reshape.
    return gap_ + (innerStyle_ != iablsNone ? innerDepth_ : 0) + (outerStyle_ != iablsNone ? outerDepth_ : 0);
}

bool TIAgaloLED::RightAngle() const
{
    // Angles are in tenths of a degree. The tolerance takes in the rounding of cos and sin at
    // quarter turns, yet the smallest other angle, 0.1 degrees with a sine of about 0.0017, stays
    // outside.
    const double a = angle_ * Pi / 1800;
    return std::fabs(std::cos(a)) < 1e-4 || std::fabs(std::sin(a)) < 1e-4;
}

// Gives 0 to below - 1, and 0 when below is not positive. The state must not become 0, because
// xorshift would then yield nothing but 0.
Integer TIAgaloLED::Random(Integer below)
{
    // xorshift32: small, fast and the same on every machine.
    noise_ ^= noise_ << 13;
    noise_ ^= noise_ >> 17;
    noise_ ^= noise_ << 5;
    return below > 0 ? static_cast<Integer>(noise_ % static_cast<std::uint32_t>(below)) : 0;
}

void TIAgaloLED::Reshape()
{
    // The outlines must have their new size before the pictures are rendered from them.
    FitBounds();
    Rerender();
}

void TIAgaloLED::Rerender()
{
    // Rendered when next painted: a record or a dialog sets one value after
    // the other, and a large lamp would be rendered again for each.
    picturesStale_ = true;
    RequestRepaint();
}

void TIAgaloLED::RequestRepaint()
{
    // A lamp recoloured in every step is painted at the display's pace.
    RequestDisplayRepaint(this, repaintPending_);
}

// ---- Setters

void TIAgaloLED::SetHeight(Integer h)
{
    // Taken only at multiples of 90 degrees. At a slant both sides of the box depend on both sides
    // of the lamp, so a single side cannot be carried over to the body.
    if (h == height() || !RightAngle())
        return;
    BoxHeight = h;
    SetBounds(QRect(x(), y(), width(), h));
}

void TIAgaloLED::SetWidth(Integer w)
{
    if (w == width() || !RightAngle())
        return;
    BoxWidth = w;
    SetBounds(QRect(x(), y(), w, height()));
}

void TIAgaloLED::SetLedClass(TIALedClass ledClass)
{
    if (ledClass == ledClass_ || ledClass > ialcTrapezium)
        return;
    ledClass_ = ledClass;
    Reshape();
}

void TIAgaloLED::SetAngle(Integer angle)
{
    // Brings the angle into -1799..1800, so that each direction has one value and the comparison
    // below finds equal ones: 2700 becomes -900 and -1800 becomes 1800.
    angle %= 3600;
    if (angle > 1800)
        angle -= 3600;
    else if (angle < -1799)
        angle += 3600;
    if (angle == angle_)
        return;
    angle_ = angle;
    Reshape();
}

void TIAgaloLED::SetBorderColor(TColor colour)
{
    if (colour == borderColor_)
        return;
    borderColor_ = colour;
    Rerender();
}

void TIAgaloLED::SetGap(Integer gap)
{
    // Gap and rim depths are added around an unchanged body. Raising the gap from 1 to 3 makes the
    // box of an upright lamp 4 pixels wider and higher.
    if (gap == gap_ || gap < 0)
        return;
    gap_ = gap;
    Reshape();
}

void TIAgaloLED::SetInnerBorderDepth(Integer depth)
{
    if (depth == innerDepth_ || depth < 0)
        return;
    innerDepth_ = depth;
    Reshape();
}

void TIAgaloLED::SetInnerBorderStyle(TIABorderLedStyle style)
{
    if (style == innerStyle_ || style > iablsNone)
        return;
    // Without a style the rim drops out of RimDepth, but its depth is kept for when a style
    // returns.
    innerStyle_ = style;
    Reshape();
}

void TIAgaloLED::SetGapColor(TColor colour)
{
    if (colour == gapColor_)
        return;
    gapColor_ = colour;
    Rerender();
}

void TIAgaloLED::SetLedPlasticColor(TColor colour)
{
    if (colour == plasticColor_)
        return;
    plasticColor_ = colour;
    // The halo has the lamp's colour, so it is updated together with the pictures.
    UpdateGlow();
    Rerender();
}

void TIAgaloLED::SetLedPlasticColorLater(TColor colour)
{
    if (colour == plasticColor_)
        return;
    plasticColor_ = colour;
    UpdateGlow();
    picturesStale_ = true;
    RequestRepaint();
}

void TIAgaloLED::EnsurePictures()
{
    // Setters leave the pictures out of date, so code that reads them outside a paint has to come
    // through here first.
    if (picturesStale_)
        RenderPictures();
}

void TIAgaloLED::SetLedPlasticDepth(Integer depth)
{
    // Values outside 1..10 are ignored. The depth sets both the inset of the shading and the
    // strength of the grain in RenderPicture.
    if (depth == plasticDepth_ || depth < 1 || depth > 10)
        return;
    plasticDepth_ = depth;
    Rerender();
}

void TIAgaloLED::SetOuterBorderDepth(Integer depth)
{
    if (depth == outerDepth_ || depth < 0)
        return;
    outerDepth_ = depth;
    Reshape();
}

void TIAgaloLED::SetOuterBorderStyle(TIABorderLedStyle style)
{
    if (style == outerStyle_ || style > iablsNone)
        return;
    outerStyle_ = style;
    Reshape();
}

void TIAgaloLED::SetLedOn(bool on)
{
    if (on == ledOn_)
        return;
    ledOn_ = on;
    UpdateGlow();
    Rerender();
}

void TIAgaloLED::SetLedHeight(Integer h)
{
    if (h == ledHeight_ || h < 0)
        return;
    // The body's size without gap and rims. The box follows from it, so unlike SetHeight it works
    // at any angle.
    ledHeight_ = h;
    Reshape();
}

void TIAgaloLED::SetLedWidth(Integer w)
{
    if (w == ledWidth_ || w < 0)
        return;
    ledWidth_ = w;
    Reshape();
}

void TIAgaloLED::SetLedPlasticSubsMode(TIAglSubstanceMode mode)
{
    if (mode == plasticMode_ || mode > iasmStretch)
        return;
    plasticMode_ = mode;
    Rerender();
}

void TIAgaloLED::SetBorderSubsMode(TIAglSubstanceMode mode)
{
    if (mode == borderMode_ || mode > iasmStretch)
        return;
    borderMode_ = mode;
    Rerender();
}

void TIAgaloLED::SetGaloON(bool on)
{
    if (on == galoOn_)
        return;
    if (galoOn_ && !on)
        GlowErase = true;
    galoOn_ = on;
    UpdateGlow();
    // The halo is not part of the pictures, so they stay valid and a plain repaint is enough.
    update();
}

void TIAgaloLED::SetGaloSize(Integer size)
{
    if (size == galoSize_ || size < 0 || size > 49)
        return;
    galoSize_ = size;
    UpdateGlow();
    update();
}

void TIAgaloLED::SetGaloIntensity(Integer intensity)
{
    if (intensity == galoIntensity_ || intensity < 1 || intensity > 10)
        return;
    galoIntensity_ = intensity;
    UpdateGlow();
    update();
}

void TIAgaloLED::SetBorderSubstance(const QImage& picture)
{
    if (picture.width() > 0 && picture.height() > 0) {
        borderSubstance_ = picture.convertToFormat(QImage::Format_RGB32);
        // The rims need a lighter and a darker version, made once here instead of at each
        // rendering. An empty picture clears all three, and the rims go back to plain colours.
        BorderLight = borderSubstance_;
        BorderDark = borderSubstance_;
        LightenBitmap(BorderLight, 64);
        DarkenBitmap(BorderDark, 64);
    } else {
        borderSubstance_ = QImage();
        BorderLight = QImage();
        BorderDark = QImage();
    }
    Rerender();
}

void TIAgaloLED::SetLedPlasticSubstance(const QImage& picture)
{
    plasticSubstance_ =
        picture.width() > 0 && picture.height() > 0 ? picture.convertToFormat(QImage::Format_RGB32) : QImage();
    Rerender();
}

// ---- Size and outlines

void TIAgaloLED::SetBounds(const QRect& bounds)
{
    setGeometry(bounds);
    // A widget that is not visible gets its resize event only later, so the change is applied
    // directly. If the event has already come, the size comparison in SizeChanged makes this call
    // do nothing.
    SizeChanged();
    // A widget not shown yet gets its move event only when it is shown.
    UpdateGlow();
}

void TIAgaloLED::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    SizeChanged();
    UpdateGlow();
}

void TIAgaloLED::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // The glow goes with the lamp.
    UpdateGlow();
}

void TIAgaloLED::SizeChanged()
{
    if (size() == appliedSize_)
        return;
    if (!RightAngle()) {
        // A turned lamp keeps its box.
        if (size() != QSize(BoxWidth, BoxHeight))
            resize(BoxWidth, BoxHeight);
        appliedSize_ = QSize(BoxWidth, BoxHeight);
        return;
    }
    // On its side the lamp's width runs along the box's height. A 24 by 14 box at 900 with a rim
    // depth of 2 gives a body 14 - 4 = 10 wide and 24 - 4 = 20 high.
    const bool upright = angle_ == 0 || angle_ == 1800 || angle_ == -1800;
    const Integer d2 = 2 * RimDepth();
    // A box smaller than the rims leaves a body of 0, and FitBounds then enlarges the box to hold
    // the rims.
    ledWidth_ = std::max((upright ? width() : height()) - d2, 0);
    ledHeight_ = std::max((upright ? height() : width()) - d2, 0);
    FitBounds();
    Rerender();
}

void TIAgaloLED::FitBounds()
{
    const double a = angle_ * Pi / 1800;
    const Integer d = RimDepth();
    const double bw = 2 * d + ledWidth_, bh = 2 * d + ledHeight_;
    // The upright rectangle that encloses the turned one. 24 by 14 at 45 degrees gives 0.7071 * 38
    // = 26.87 both ways, so a box of 27 by 27.
    BoxWidth = RoundEven(std::fabs(std::cos(a) * bw) + std::fabs(std::sin(a) * bh));
    BoxHeight = RoundEven(std::fabs(std::sin(a) * bw) + std::fabs(std::cos(a) * bh));
    // Set before setGeometry, because the resize event that it sends enters SizeChanged again and
    // must find nothing left to do.
    appliedSize_ = QSize(BoxWidth, BoxHeight);
    setGeometry(x(), y(), BoxWidth, BoxHeight);
    BuildShapes();
}

// Moves each point outwards by g, choosing the direction by the point's index. The points must
// therefore come in the order in which BuildShapes lays them down, and still unturned.
QPolygonF TIAgaloLED::Grow(const QPolygonF& outline, Integer g) const
{
    QPolygonF grown = outline;
    const Integer n = static_cast<Integer>(outline.size());
    // Angle 0 points up and the angle runs clockwise, as in the body's arcs.
    auto arcDirection = [](double t) { return QPointF(std::sin(t), -std::cos(t)); };
    for (Integer i = 0; i < n; ++i) {
        QPointF offset;
        switch (ledClass_) {
        case ialcRect: {
            static const QPointF corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            offset = corners[i % 4] * g;
            break;
        }
        case ialcRound: {
            const double t = i * Pi / (n / 2.0);
            offset = arcDirection(t) * g;
            break;
        }
        case ialcRomb: {
            static const QPointF tips[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
            offset = tips[i % 4] * g;
            break;
        }
        case ialcHalfCircle: {
            // The last two points are the corners of the flat side, bottom left and then top left;
            // the points before them form the arc from top to bottom.
            const Integer m = n - 2;
            if (i < m)
                offset = arcDirection(i * Pi / std::max(m - 1, 1)) * g;
            else
                offset = i == m ? QPointF(-g, g) : QPointF(-g, -g);
            break;
        }
        case ialcTriangle: {
            static const QPointF tips[3] = {{0, -1}, {1, 1}, {-1, 1}};
            offset = tips[i % 3] * g;
            break;
        }
        case ialcTrapezium: {
            // The upper corners move sideways by half of g in whole pixels: with g = 3 they go 1
            // sideways and 3 up.
            const QPointF tips[4] = {{-static_cast<double>(g / 2), -static_cast<double>(g)},
                                     {static_cast<double>(g / 2), -static_cast<double>(g)},
                                     {static_cast<double>(g), static_cast<double>(g)},
                                     {-static_cast<double>(g), static_cast<double>(g)}};
            offset = tips[i % 4];
            break;
        }
        }
        grown[i] += offset;
    }
    return grown;
}

void TIAgaloLED::BuildShapes()
{
    // The body is laid out unturned, starting at (d, d) to leave room for the rims. The points run
    // clockwise on screen, which RimRegions relies on to tell lit faces from shaded ones.
    const double d = RimDepth();
    const double lw = ledWidth_, lh = ledHeight_;
    const Integer iw = ledWidth_, ih = ledHeight_;
    QPolygonF body;
    switch (ledClass_) {
    case ialcRect:
        body << QPointF(d, d) << QPointF(d + lw, d) << QPointF(d + lw, d + lh) << QPointF(d, d + lh);
        break;
    case ialcRound: {
        // Two points for each pixel of the longer side, so a 20 by 10 lamp has 40. The 1 keeps the
        // count above 0 for a lamp without size.
        const Integer n = 2 * std::max({iw, ih, 1});
        for (Integer i = 0; i < n; ++i) {
            const double t = i * Pi / (n / 2.0);
            body << QPointF(d + lw / 2 + lw / 2 * std::sin(t), d + lh / 2 - lh / 2 * std::cos(t));
        }
        break;
    }
    case ialcRomb:
        body << QPointF(d + iw / 2, d) << QPointF(d + lw, d + ih / 2) << QPointF(d + iw / 2, d + lh)
             << QPointF(d, d + ih / 2);
        break;
    case ialcHalfCircle: {
        const Integer m = 2 * std::max({iw, ih, 1});
        for (Integer i = 0; i < m; ++i) {
            const double t = i * Pi / (m - 1);
            body << QPointF(d + lw * std::sin(t), d + lh / 2 - lh / 2 * std::cos(t));
        }
        body << QPointF(d, d + lh) << QPointF(d, d);
        break;
    }
    case ialcTriangle:
        body << QPointF(d + iw / 2, d) << QPointF(d + lw, d + lh) << QPointF(d, d + lh);
        break;
    case ialcTrapezium:
        body << QPointF(d + iw / 4, d) << QPointF(d + (3 * iw) / 4, d) << QPointF(d + lw, d + lh)
             << QPointF(d, d + lh);
        break;
    }
    // Each outline grows from the one before. Where a rim has no style the two coincide, so the
    // outermost lies RimDepth away from the body.
    QPolygonF gapOutline = Grow(body, gap_);
    QPolygonF inner = innerStyle_ != iablsNone ? Grow(gapOutline, innerDepth_) : gapOutline;
    QPolygonF outer = outerStyle_ != iablsNone ? Grow(inner, outerDepth_) : inner;

    const double a = angle_ * Pi / 1800;
    const double c = std::cos(a), s = std::sin(a);
    const double bw = 2 * d + lw, bh = 2 * d + lh;
    // Shifts the turned shape so that its centre falls on the widget's centre. For 24 by 14 at 900
    // the widget is 14 by 24, gx is 0 and gy is 24: the corner (0, 0) lands at (0, 24), a quarter
    // turn counterclockwise.
    const double gx = width() / 2.0 - (c * bw / 2 + s * bh / 2);
    const double gy = height() / 2.0 - (-s * bw / 2 + c * bh / 2);
    auto turn = [&](const QPolygonF& in, QPolygonF& turned, QPolygon& rounded) {
        turned.clear();
        rounded.clear();
        for (const QPointF& p : in) {
            const QPointF q(gx + c * p.x() + s * p.y(), gy - s * p.x() + c * p.y());
            turned << q;
            rounded << QPoint(RoundEven(q.x()), RoundEven(q.y()));
        }
    };
    turn(body, BodyPolyF, BodyPoly);
    turn(gapOutline, GapPolyF, GapPoly);
    turn(inner, InnerPolyF, InnerPoly);
    turn(outer, OuterPolyF, OuterPoly);
    // Cuts painting and mouse hits to the outer outline, so that what lies beneath shows around
    // the lamp.
    setMask(QRegion(OuterPoly, Qt::OddEvenFill));
}

// ---- Rendering

bool TIAgaloLED::IsShadedFace(Integer phi)
{
    const double b = phi * Pi / 1800;
    const double sn = std::sin(b), cs = std::cos(b);
    // True for directions from 135 to 315 degrees, with the light coming from the top left. On a
    // clockwise outline the top edge runs at 0 and the left at 90, both lit; the right at 270 and
    // the bottom at 180 are shaded.
    return (sn > 0 && cs <= -1 / std::sqrt(2.0)) || (sn <= 0 && cs <= 1 / std::sqrt(2.0));
}

void TIAgaloLED::RimRegions(const QPolygon& inner, const QPolygon& outer, const QPolygonF& outerF, bool sunken,
                            QRegion& light, QRegion& shaded) const
{
    // Points are paired by index, so both outlines need the same number in the same order, as Grow
    // keeps them.
    const qsizetype n = std::min(inner.size(), outer.size());
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype j = (i + 1) % n;
        const double dx = outerF[j].x() - outerF[i].x();
        const double dy = outerF[i].y() - outerF[j].y();   // upwards positive
        // A sunken rim starts half a turn further, which swaps light and shade: its top edge has
        // 1800 and is shaded.
        Integer phi = sunken ? 1800 : 0;
        if (RoundEven(dx) == 0 && RoundEven(dy) == 0) {
            // too short to have a direction: the face keeps the start angle
        } else if (RoundEven(dx) == 0) {
            phi += dy > 0 ? 900 : -900;
        } else {
            phi += RoundEven(std::atan2(dy, dx) * 1800 / Pi);
        }
        QPolygon face;
        face << inner[i] << outer[i] << outer[j] << inner[j];
        const QRegion region(face, Qt::OddEvenFill);
        if (IsShadedFace(phi))
            shaded += region;
        else
            light += region;
    }
}

void TIAgaloLED::FillWithSubstance(QPainter& painter, const QRegion& region, const QImage& substance,
                                   TIAglSubstanceMode mode) const
{
    // An empty clip region would clip nothing away.
    if (region.isEmpty())
        return;
    // Saved so that the clip does not reach later drawing. Tiles start at the widget's corner, not
    // the region's, so the pattern runs on from face to face. The substance must not be empty: a
    // width or height of 0 would keep the loops from ending.
    painter.save();
    painter.setClipRegion(region);
    const QRect all(0, 0, width(), height());
    if (mode == iasmStretch)
        painter.drawImage(all, substance);
    else
        for (int y = 0; y < all.height(); y += substance.height())
            for (int x = 0; x < all.width(); x += substance.width())
                painter.drawImage(x, y, substance);
    painter.restore();
}

void TIAgaloLED::RenderPicture(QImage& picture)
{
    if (!borderSubstance_.isNull() && (BorderLight.isNull() || BorderDark.isNull())) {
        BorderLight = BorderDark = borderSubstance_;
        LightenBitmap(BorderLight, 64);
        DarkenBitmap(BorderDark, 64);
    }
    const int w = std::max(width(), 1), h = std::max(height(), 1);
    picture = QImage(w, h, QImage::Format_RGB32);
    // A size beyond the memory leaves the picture empty, not half drawn.
    if (picture.isNull())
        return;
    picture.fill(Qt::black);
    QPainter painter(&picture);
    if (BackgroundPicture && !BackgroundPicture->isNull())
        painter.drawPixmap(0, 0, *BackgroundPicture);

    // Applied as f / 2, so the lit picture has the full colour and the unlit one half of it: 200
    // becomes 100.
    const Integer f = ledOn_ ? 2 : 1;
    const Integer d = RimDepth();
    const bool textured = !plasticSubstance_.isNull();
    if (textured)
        FillWithSubstance(painter, QRegion(0, 0, w, h), plasticSubstance_, plasticMode_);
    // The pixels are written directly below, which must not happen while a painter is active on
    // the image. The later begin() starts with fresh settings, so the pen is set again.
    painter.end();

    // The plastic: brightest in the middle, falling off with |dx| + |dy|.
    const double cx = width() / 2.0, cy = height() / 2.0;
    // For 24 by 14 with rim depth 2 and plastic depth 5, m is 5, v is 1.25 and span is 8.75 + 3.75
    // = 12.5. Untextured, the centre then has 255 and the body's left edge, 10 pixels out, 255 -
    // 90 * 10 / 12.5 = 183.
    const double m = std::min(cx - d, cy - d);
    const double v = plasticDepth_ / 20.0 * m;
    const double k = textured ? 127 : 90;
    const double span = (cx - d - v) + (cy - d - v);
    const Integer rgb[3] = {static_cast<Integer>(plasticColor_ & 0xFF), static_cast<Integer>((plasticColor_ >> 8) & 0xFF),
                            static_cast<Integer>((plasticColor_ >> 16) & 0xFF)};
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < w; ++x) {
            Integer s = 0;
            if (span != 0) {
                const double value = 255 - k * (std::fabs(x - cx) + std::fabs(y - cy)) / span;
                // Converting a double outside the integer range is undefined, and a span close to
                // 0 can produce one; hence the limits before rounding.
                s = std::isfinite(value) ? RoundEven(std::clamp(value, -1e6, 1e6)) : 0;
            }
            // Grain that grows with the depth: at 1 it adds 13 to 15, at 10 anything from -14 to
            // 15.
            s = Clamp255(s + 15 - Random(3 * plasticDepth_));
            if (textured) {
                const QRgb p = line[x];
                // With a substance the shading works on its pixels, and the plastic colour plays
                // no part in the picture.
                line[x] = qRgb((qRed(p) * f / 2) * s / 255, (qGreen(p) * f / 2) * s / 255, (qBlue(p) * f / 2) * s / 255);
            } else {
                // A lit channel of 200 at brightness 183 gives 200 * 183 / 255 = 143, the unlit
                // one 100 * 183 / 255 = 71.
                line[x] = qRgb((rgb[0] * f / 2) * s / 255, (rgb[1] * f / 2) * s / 255, (rgb[2] * f / 2) * s / 255);
            }
        }
    }

    painter.begin(&picture);
    painter.setPen(Qt::NoPen);
    if (gap_ != 0) {
        // The faces between body and gap outline are joined into one region first, so the filling
        // is done once for the whole ring.
        QRegion ring;
        const qsizetype n = std::min(BodyPoly.size(), GapPoly.size());
        for (qsizetype i = 0; i < n; ++i) {
            const qsizetype j = (i + 1) % n;
            QPolygon face;
            face << BodyPoly[i] << GapPoly[i] << GapPoly[j] << BodyPoly[j];
            ring += QRegion(face, Qt::OddEvenFill);
        }
        if (borderSubstance_.isNull()) {
            FillRegion(painter, ring, ColorToQColor(gapColor_));
        } else {
            FillWithSubstance(painter, ring, borderSubstance_, borderMode_);
        }
    }
    // Splits a rim into lit and shaded faces and fills each with the matching shade of the border
    // colour, or with the lightened and darkened substance.
    auto paintRim = [&](const QPolygon& in, const QPolygon& out, const QPolygonF& outF, TIABorderLedStyle style) {
        QRegion light, shaded;
        RimRegions(in, out, outF, style == iablsDown, light, shaded);
        if (borderSubstance_.isNull()) {
            FillRegion(painter, light, ColorToQColor(LightenColor32(borderColor_)));
            FillRegion(painter, shaded, ColorToQColor(DarkenColor32(borderColor_)));
        } else {
            FillWithSubstance(painter, light, BorderLight, borderMode_);
            FillWithSubstance(painter, shaded, BorderDark, borderMode_);
        }
    };
    if (outerStyle_ != iablsNone)
        paintRim(InnerPoly, OuterPoly, OuterPolyF, outerStyle_);
    if (innerStyle_ != iablsNone)
        paintRim(GapPoly, InnerPoly, InnerPolyF, innerStyle_);
}

void TIAgaloLED::RenderPictures()
{
    picturesStale_ = false;
    // RenderPicture takes its brightness from ledOn_, so the field is switched for each picture
    // and then restored. SetLedOn would mark the pictures stale again and ask for another repaint.
    const bool on = ledOn_;
    ledOn_ = false;
    RenderPicture(OffPicture);
    ledOn_ = true;
    RenderPicture(OnPicture);
    ledOn_ = on;
}

void TIAgaloLED::paintEvent(QPaintEvent*)
{
    // Must come before the drawing, since changes of size, colour or state have only marked the
    // pictures stale.
    EnsurePictures();
    QPainter painter(this);
    painter.drawImage(0, 0, ledOn_ ? OnPicture : OffPicture);
    GlowErase = false;
    // The red corner mark follows the focus of the parent holding the lamp, not the lamp's own.
    if (parentWidget() && parentWidget()->hasFocus()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 0, 0));
        const QPoint mark[3] = {{3, 0}, {5, 5}, {0, 3}};
        painter.drawPolygon(mark, 3);
    }
}
