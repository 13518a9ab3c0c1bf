#include "platform/Canvas.h"

#include "platform/AnsiText.h"
#include "platform/Colors.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygon>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <unordered_map>

namespace {

// GDI rounds converted coordinates to the nearest pixel, halves upwards.
Integer RoundCoord(double v)
{
    return static_cast<Integer>(std::floor(v + 0.5));
}

QPoint ToQ(TPoint p)
{
    return {p.X, p.Y};
}

} // namespace

double TMapping::ScaleX() const
{
    if (Mode == TMapMode::MM_TEXT || WindowExt.X == 0)
        return 1.0;
    return static_cast<double>(ViewportExt.X) / WindowExt.X;
}

double TMapping::ScaleY() const
{
    if (Mode == TMapMode::MM_TEXT || WindowExt.Y == 0)
        return 1.0;
    return static_cast<double>(ViewportExt.Y) / WindowExt.Y;
}

TPoint TMapping::LPtoDP(TPoint p) const
{
    return {RoundCoord((static_cast<double>(p.X) - WindowOrg.X) * ScaleX()) + ViewportOrg.X,
            RoundCoord((static_cast<double>(p.Y) - WindowOrg.Y) * ScaleY()) + ViewportOrg.Y};
}

TPoint TMapping::DPtoLP(TPoint p) const
{
    return {RoundCoord((static_cast<double>(p.X) - ViewportOrg.X) / ScaleX()) + WindowOrg.X,
            RoundCoord((static_cast<double>(p.Y) - ViewportOrg.Y) / ScaleY()) + WindowOrg.Y};
}

namespace {

TRect Ordered(TPoint a, TPoint b)
{
    return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

} // namespace

TRect TMapping::LPtoDP(const TRect& r) const
{
    return Ordered(LPtoDP(TPoint{r.Left, r.Top}), LPtoDP(TPoint{r.Right, r.Bottom}));
}

TRect TMapping::DPtoLP(const TRect& r) const
{
    return Ordered(DPtoLP(TPoint{r.Left, r.Top}), DPtoLP(TPoint{r.Right, r.Bottom}));
}

TCanvas::TCanvas() = default;

TCanvas::TCanvas(QPaintDevice* device)
    : ownPainter_(std::make_unique<QPainter>(device)), painter_(ownPainter_.get())
{
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, true);
}

TCanvas::TCanvas(QPainter& painter) : painter_(&painter)
{
    painter_->save();
    painter_->setRenderHint(QPainter::Antialiasing, false);
}

TCanvas::~TCanvas()
{
    if (painter_ && !ownPainter_)
        painter_->restore();
}

void TCanvas::SetWindowExt(Integer x, Integer y)
{
    // GDI refuses a zero extent and keeps the previous one.
    if (x != 0 && y != 0)
        mapping_.WindowExt = {x, y};
}

void TCanvas::SetViewportExt(Integer x, Integer y)
{
    if (x != 0 && y != 0)
        mapping_.ViewportExt = {x, y};
}

QColor TCanvas::ResolveColor(TColor color) const
{
    const auto bits = static_cast<Cardinal>(color);
    if ((bits >> 24) == 0x01) {
        const std::size_t index = bits & 0xFFFF;
        if (!palette_ || index >= palette_->Entries.size())
            return QColor(0, 0, 0);
        return ResolveColor(palette_->Entries[index]);
    }
    return ColorToQColor(color);
}

int TCanvas::DevicePenWidth() const
{
    if (Pen.Width <= 0)
        return 1;
    return std::max(1, RoundCoord(Pen.Width * std::abs(mapping_.ScaleX())));
}

void TCanvas::ApplyPen(bool withPen) const
{
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    if (Pen.Mode == TPenMode::pmXor)
        mode = QPainter::RasterOp_SourceXorDestination;
    else if (Pen.Mode == TPenMode::pmNotXor)
        mode = QPainter::RasterOp_NotSourceXorDestination;
    painter_->setCompositionMode(mode);
    if (!withPen || Pen.Style == TPenStyle::psClear) {
        painter_->setPen(Qt::NoPen);
        return;
    }
    const int width = DevicePenWidth();
    QPen pen(ResolveColor(Pen.Color), width);
    pen.setStyle(Pen.Style == TPenStyle::psDot ? Qt::DotLine : Qt::SolidLine);
    // Wide GDI pens have round ends and joins; one-pixel lines stay square.
    pen.setCapStyle(width > 1 ? Qt::RoundCap : Qt::SquareCap);
    pen.setJoinStyle(width > 1 ? Qt::RoundJoin : Qt::MiterJoin);
    painter_->setPen(pen);
}

void TCanvas::ApplyBrush(bool withBrush) const
{
    if (!withBrush || Brush.Style == TBrushStyle::bsClear)
        painter_->setBrush(Qt::NoBrush);
    else
        painter_->setBrush(ResolveColor(Brush.Color));
}

void TCanvas::LineTo(Integer x, Integer y)
{
    const TPoint from = penPos_;
    penPos_ = {x, y};
    if (!painter_)
        return;
    ApplyPen(true);
    painter_->drawLine(ToQ(LPtoDP(from)), ToQ(LPtoDP(penPos_)));
}

void TCanvas::Rectangle(Integer left, Integer top, Integer right, Integer bottom)
{
    if (!painter_)
        return;
    const TRect d = mapping_.LPtoDP(TRect{left, top, right, bottom});
    if (d.IsEmpty())
        return;
    // The figure covers left .. right-1 and top .. bottom-1.
    if (Brush.Style != TBrushStyle::bsClear) {
        painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter_->fillRect(QRect(d.Left, d.Top, d.Width(), d.Height()), ResolveColor(Brush.Color));
    }
    ApplyPen(true);
    ApplyBrush(false);
    painter_->drawRect(QRect(d.Left, d.Top, d.Width() - 1, d.Height() - 1));
}

void TCanvas::FillRect(const TRect& r)
{
    if (!painter_ || Brush.Style == TBrushStyle::bsClear)
        return;
    const TRect d = mapping_.LPtoDP(r);
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_->fillRect(QRect(d.Left, d.Top, d.Width(), d.Height()), ResolveColor(Brush.Color));
}

void TCanvas::Ellipse(Integer left, Integer top, Integer right, Integer bottom)
{
    if (!painter_)
        return;
    const TRect d = mapping_.LPtoDP(TRect{left, top, right, bottom});
    if (d.IsEmpty())
        return;
    ApplyPen(true);
    ApplyBrush(true);
    painter_->drawEllipse(QRect(d.Left, d.Top, d.Width() - 1, d.Height() - 1));
}

void TCanvas::Polygon(std::span<const TPoint> points)
{
    if (!painter_ || points.empty())
        return;
    QPolygon poly;
    for (const TPoint& p : points)
        poly << ToQ(LPtoDP(p));
    ApplyPen(true);
    ApplyBrush(true);
    painter_->drawPolygon(poly, Qt::OddEvenFill);
}

void TCanvas::Polyline(std::span<const TPoint> points)
{
    if (points.empty())
        return;
    penPos_ = points.back();
    if (!painter_)
        return;
    QPolygon poly;
    for (const TPoint& p : points)
        poly << ToQ(LPtoDP(p));
    ApplyPen(true);
    ApplyBrush(false);
    painter_->drawPolyline(poly);
}

namespace {

// A font at its device size with its metrics and the advances of the texts
// measured in it, kept while the board draws: a board draws its labels in a
// few fonts over and over, and each new font, its metrics and each measured
// text cost a look-up in Qt's font cache and a shaping.
struct TDeviceFont {
    TFont Font;
    double Scale = 0;
    QFont Device;
    QFontMetrics Metrics{QFont()};
    QFontMetricsF MetricsF{QFont()};
    std::unordered_map<AnsiString, double> Advances;

    double Advance(const AnsiString& text)
    {
        // Bounded: a board's texts are few, a running display's are not.
        // Once full, further texts are measured at each call: emptying it
        // had a board with more labels than that measure every one anew.
        constexpr std::size_t MaxTexts = 8192;
        if (const auto at = Advances.find(text); at != Advances.end())
            return at->second;
        const double advance = MetricsF.horizontalAdvance(AnsiToQString(text));
        if (Advances.size() < MaxTexts)
            Advances.emplace(text, advance);
        return advance;
    }

    // Draws a text on its baseline as QPainter::drawText does, with each
    // text's shaped line kept: a board draws the same labels on every paint
    // and into every copied picture, and shaping them each time was most of
    // the time its labels took. Lines of the same font and device give the
    // same pixels and the same recorded picture; underlined or struck-out
    // text is drawn as it always was, since there the two differ.
    void DrawText(QPainter& painter, QPointF baseline, const AnsiString& text)
    {
        // Bounded: once full, further texts are shaped at each drawing, so
        // the labels met first (the repeated ones among them) stay kept.
        constexpr std::size_t MaxLines = 8192;
        if (Device.underline() || Device.strikeOut() || Device.overline() || !painter.device()) {
            painter.drawText(baseline, AnsiToQString(text));
            return;
        }
        // The painter's font resolved against its device, and its
        // direction: another device or direction may lay the same text out
        // differently.
        const QFont drawn = painter.font();
        const int dpi = painter.device()->logicalDpiY();
        const Qt::LayoutDirection direction = painter.layoutDirection();
        if (dpi != LinesDpi || direction != LinesDirection || drawn != LinesFont) {
            Lines.clear();
            LinesDpi = dpi;
            LinesDirection = direction;
            LinesFont = drawn;
        }
        QTextLayout* layout = nullptr;
        std::unique_ptr<QTextLayout> unkept;
        if (const auto at = Lines.find(text); at != Lines.end()) {
            layout = at->second.get();
        } else {
            auto made = std::make_unique<QTextLayout>(AnsiToQString(text), drawn, painter.device());
            made->setCacheEnabled(true);
            QTextOption option;
            option.setWrapMode(QTextOption::NoWrap);
            option.setTextDirection(direction);
            made->setTextOption(option);
            made->beginLayout();
            made->createLine().setLineWidth(std::numeric_limits<int>::max() / 4);
            made->endLayout();
            layout = made.get();
            if (Lines.size() < MaxLines)
                Lines.emplace(text, std::move(made));
            else
                unkept = std::move(made);
        }
        const QTextLine line = layout->lineAt(0);
        line.draw(&painter, baseline - QPointF(0, line.ascent()));
    }

    std::unordered_map<AnsiString, std::unique_ptr<QTextLayout>> Lines;
    QFont LinesFont;
    int LinesDpi = 0;
    Qt::LayoutDirection LinesDirection = Qt::LayoutDirectionAuto;
};

// The fonts last used, the latest first.
TDeviceFont& DeviceFontAt(const TFont& wanted, double scale)
{
    constexpr std::size_t MaxFonts = 8;
    thread_local std::deque<TDeviceFont> fonts;
    for (auto it = fonts.begin(); it != fonts.end(); ++it)
        if (it->Scale == scale && it->Font.Name == wanted.Name && it->Font.Height == wanted.Height &&
            it->Font.Style == wanted.Style && it->Font.Weight == wanted.Weight) {
            if (it != fonts.begin()) {
                TDeviceFont found = std::move(*it);
                fonts.erase(it);
                fonts.push_front(std::move(found));
            }
            return fonts.front();
        }
    QFont font(AnsiToQString(wanted.Name));
    font.setStyleStrategy(QFont::PreferDefault);
    font.setItalic(wanted.Style & fsItalic);
    font.setUnderline(wanted.Style & fsUnderline);
    font.setStrikeOut(wanted.Style & fsStrikeOut);
    font.setWeight((wanted.Style & fsBold) || wanted.Weight >= 600 ? QFont::Bold : QFont::Normal);
    const double target = std::abs(wanted.Height) * scale;
    int pixels = std::max(1, RoundCoord(target));
    font.setPixelSize(pixels);
    if (wanted.Height > 0) {
        // A positive height is the whole cell (ascent + descent), as in GDI;
        // Qt's pixel size is the em height, which is smaller.
        const QFontMetricsF metrics(font);
        if (metrics.height() > 0)
            pixels = std::max(1, RoundCoord(target * pixels / metrics.height()));
        font.setPixelSize(pixels);
    }
    if (fonts.size() >= MaxFonts)
        fonts.pop_back();
    fonts.push_front(TDeviceFont{wanted, scale, font, QFontMetrics(font), QFontMetricsF(font), {}, {}, {}, 0, Qt::LayoutDirectionAuto});
    return fonts.front();
}

} // namespace

QFont TCanvas::DeviceFont() const
{
    return DeviceFontAt(Font, std::abs(mapping_.ScaleY())).Device;
}

void TCanvas::TextOut(Integer x, Integer y, const AnsiString& text)
{
    penPos_ = {x, y};
    if (!painter_ || text.empty())
        return;
    TDeviceFont& font = DeviceFontAt(Font, std::abs(mapping_.ScaleY()));
    const QFontMetrics& metrics = font.Metrics;
    const TPoint d = LPtoDP(TPoint{x, y});
    // Upright text saves no state but puts back only what it changes: a
    // picture records every state a restore brings back, which filled most
    // of a copied board's picture with its labels' restores.
    const bool turned = Font.Escapement != 0;
    const QPainter::CompositionMode mode = painter_->compositionMode();
    const QPen pen = painter_->pen();
    const QFont previous = painter_->font();
    QPoint at(d.X, d.Y);
    if (turned) {
        painter_->save();
        painter_->translate(d.X, d.Y);
        painter_->rotate(-Font.Escapement / 10.0);
        at = {0, 0};
    }
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (Brush.Style != TBrushStyle::bsClear)
        painter_->fillRect(QRect(at, QSize(metrics.horizontalAdvance(AnsiToQString(text)), metrics.height())),
                           ResolveColor(Brush.Color));
    painter_->setFont(font.Device);
    painter_->setPen(ResolveColor(Font.Color));
    font.DrawText(*painter_, at + QPoint(0, metrics.ascent()), text);
    if (turned) {
        painter_->restore();
        return;
    }
    painter_->setPen(pen);
    painter_->setFont(previous);
    painter_->setCompositionMode(mode);
}

Integer TCanvas::TextWidth(const AnsiString& text) const
{
    const double advance = DeviceFontAt(Font, std::abs(mapping_.ScaleY())).Advance(text);
    return RoundCoord(advance / std::abs(mapping_.ScaleX()));
}

Integer TCanvas::TextHeight(const AnsiString&) const
{
    const double scale = std::abs(mapping_.ScaleY());
    return RoundCoord(DeviceFontAt(Font, scale).MetricsF.height() / scale);
}

TRect TCanvas::ClipRect() const
{
    constexpr Integer far = std::numeric_limits<Integer>::max() / 4;
    if (!painter_ || !painter_->device())
        return {-far, -far, far, far};
    QRect device(0, 0, painter_->device()->width(), painter_->device()->height());
    if (painter_->hasClipping())
        device &= painter_->clipBoundingRect().toAlignedRect();
    return mapping_.DPtoLP(TRect{device.left(), device.top(), device.right() + 1, device.bottom() + 1});
}
