/*
 * Draws a row of seven-segment digits from pictures prepared in advance. UpdateSegments renders
 * them from the corner points, sizes and colours: ten digit pictures, or a single one from Seg
 * when BisteSeg7 is set. Painting only formats Value and copies pictures into the cells, so a
 * setter that changes a digit's look calls UpdateSegments before update, while the value and the
 * digit count need just a repaint.
 */
#include "panel/elements/LcdDisplay.h"

#include "platform/Colors.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cstdio>

namespace {

// The segments as corner indexes, in drawing order, with their segment
// number (0 = a).
struct TSegmentShape {
    Integer Segment;
    // Refers to an array it does not own; that array lasts because Shapes is static, so never
    // assign a temporary list here.
    std::initializer_list<int> Points;
};
const TSegmentShape Shapes[7] = {
    {0, {0, 1, 3, 2}},          // a, top
    {5, {0, 2, 5, 4}},          // f, upper left
    {1, {1, 7, 6, 3}},          // b, upper right
    {6, {4, 5, 6, 7, 9, 8}},    // g, middle
    {4, {4, 8, 11, 10}},        // e, lower left
    {2, {7, 13, 12, 9}},        // c, lower right
    {3, {10, 11, 12, 13}},      // d, bottom
};

// The largest digit picture: a damaged size must not make a huge one.
constexpr Integer MaxDigitExtent = 8192;

} // namespace

TLcdDisplay::TLcdDisplay(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setEnabled(false);
    resize(168, 36);
    // The first paint needs the pictures even if no setter was called.
    UpdateSegments();
}

Byte TLcdDisplay::Pattern() const
{
    Byte pattern = 0;
    // Segment a becomes bit 0 and g bit 6: Seg[1] and Seg[2] alone give 0x06.
    for (Integer i = 0; i < 7; ++i)
        if (Seg[i])
            pattern |= static_cast<Byte>(1 << i);
    return pattern;
}

void TLcdDisplay::SetSeg(Integer index, bool on)
{
    if (index < 0 || index >= 7 || Seg[index] == on)
        return;
    Seg[index] = on;
    UpdateSegments();
    update();
}

void TLcdDisplay::SetDigitHeight(Integer height)
{
    DigitHeight = height;
    UpdateSegments();
    update();
}

void TLcdDisplay::SetDigitWidth(Integer width)
{
    DigitWidth = width;
    UpdateSegments();
    update();
}

void TLcdDisplay::SetDigitLineWidth(Integer width)
{
    DigitLineWidth = width;
    UpdateSegments();
    update();
}

void TLcdDisplay::SetLightOnColor(TColor color)
{
    LightOnColor = color;
    UpdateSegments();
    update();
}

void TLcdDisplay::SetLightOffColor(TColor color)
{
    LightOffColor = color;
    UpdateSegments();
    update();
}

void TLcdDisplay::SetBackgroundColor(TColor color)
{
    BackgroundColor = color;
    UpdateSegments();
    update();
}

void TLcdDisplay::SetNumDigits(Integer digits)
{
    NumDigits = digits;
    update();
}

void TLcdDisplay::SetValue(Integer value)
{
    Value = value;
    update();
}

std::array<QPoint, 14> TLcdDisplay::Corners() const
{
    const Integer h = DigitHeight, w = DigitWidth, l = DigitLineWidth;
    // The order matters, as Shapes refers to these points by index: 0 to 3 belong to the top, 4 to
    // 9 to the middle, 10 to 13 to the bottom. With h 31 and l 4 the middle bar's tips lie at y 15
    // and its edges at 13 and 17.
    return {{{0, 0},
             {w - 1, 0},
             {l - 1, l - 1},
             {w - l, l - 1},
             {0, h / 2},
             {l - 1, h / 2 - l / 2},
             {w - l, h / 2 - l / 2},
             {w - 1, h / 2},
             {l - 1, h / 2 + l / 2},
             {w - l, h / 2 + l / 2},
             {0, h - 1},
             {l - 1, h - l},
             {w - l, h - l},
             {w - 1, h - 1}}};
}

void TLcdDisplay::UpdateSegments()
{
    const Integer w = std::clamp(DigitWidth, 0, MaxDigitExtent), h = std::clamp(DigitHeight, 0, MaxDigitExtent);
    const std::array<QPoint, 14> p = Corners();
    const Integer patterns = BisteSeg7 ? 1 : 10;
    for (Integer digit = 0; digit < patterns; ++digit) {
        const Byte lit = BisteSeg7 ? Pattern() : DigitPatterns[digit];
        QImage& picture = pictures_[digit];
        // At least 1 x 1, because a QImage of zero size is null; a digit without extent stays
        // transparent.
        picture = QImage(std::max(w, 1), std::max(h, 1), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        if (w <= 0 || h <= 0)
            continue;
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        for (const TSegmentShape& shape : Shapes) {
            QPolygonF polygon;
            for (const int i : shape.Points)
                polygon << QPointF(p[i]) + QPointF(0.5, 0.5);
            // The shift binds before the &, so this tests the segment's own bit.
            painter.setBrush(ColorToQColor(lit & 1 << shape.Segment ? LightOnColor : LightOffColor));
            painter.drawPolygon(polygon);
        }
        // Every segment outlined in the background: a thin gap between
        // touching segments, cut out so the background shows through.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        // Clearing ignores the pen's colour; only its coverage counts.
        painter.setPen(QPen(Qt::black, 1.2));
        painter.setBrush(Qt::NoBrush);
        for (const TSegmentShape& shape : Shapes) {
            QPolygonF polygon;
            for (const int i : shape.Points)
                polygon << QPointF(p[i]) + QPointF(0.5, 0.5);
            painter.drawPolygon(polygon);
        }
    }
}

AnsiString TLcdDisplay::ShownText() const
{
    const Integer digits = std::clamp(NumDigits, 1, 10);
    char text[32];
    std::snprintf(text, sizeof text, "%0*d", static_cast<int>(digits), static_cast<int>(Value));
    // The format pads with zeros but does not shorten: with 3 digits, 7 gives 007, -5 gives -05,
    // and 12345 is cut here to its leading 123.
    return AnsiString(text).substr(0, digits);
}

void TLcdDisplay::paintEvent(QPaintEvent*)
{
    // Also keeps the division below from a zero divisor.
    if (NumDigits < 1)
        return;
    QPainter painter(this);
    const AnsiString text = ShownText();
    // Pixels left over by the division stay empty at the right: width 100 with 3 digits gives
    // cells of 33.
    const Integer cell = width() / NumDigits;
    const Integer y = (height() - DigitHeight) / 2;
    Integer x = (cell - DigitWidth) / 2;
    for (const char c : text) {
        // Only digits have pictures (a minus sign shows an empty cell).
        if (c >= '0' && c <= '9')
            painter.drawImage(x, y, pictures_[BisteSeg7 ? 0 : c - '0']);
        x += cell;
    }
}
