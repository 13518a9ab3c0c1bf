// The board as a view: zoom and scrolling, the conversions between the
// mouse's pixels and board units, painting, automatic scrolling while the
// mouse is held near an edge, and the picture of the selection.
#include "engine/Platine.h"

#include "engine/Globals.h"
#include "engine/ShellHooks.h"
#include "platform/Colors.h"
#include "platform/FlagScope.h"
#include "platform/MouseCursor.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPicture>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr double ZoomStep = 1.4;
constexpr double WheelStep = 1.1;
constexpr double MinZoom = 0.5;
constexpr double MaxZoom = 20.0;
constexpr TColor RunBackground = 0xEFECEA;
constexpr TColor RubberBandColour = clRed;

Integer RoundHalfEven(double v)
{
    return static_cast<Integer>(std::nearbyint(v));
}

// The selection's picture on the clipboard, recorded once when it is copied
// and turned into its vector picture and its bitmap only when a program asks
// for them: a large selection copied or duplicated within the board writes
// neither, and draws itself only once. It is recorded in pieces, played in
// order: ending a recording takes time in proportion to its size, which a
// large selection's single piece would spend in one step.
class TSelectionPicture : public QMimeData {
public:
    TSelectionPicture(std::vector<QPicture> pieces, QSize full, double bitmapScale)
        : pieces_(std::move(pieces)), full_(full), bitmapScale_(bitmapScale)
    {
    }

    QStringList formats() const override { return {SvgType(), ImageType()}; }
    bool hasFormat(const QString& type) const override { return type == SvgType() || type == ImageType(); }

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override
    {
        if (type == SvgType()) {
            if (svg_.isEmpty()) {
                QBuffer bytes(&svg_);
                bytes.open(QIODevice::WriteOnly);
                QSvgGenerator svg;
                svg.setOutputDevice(&bytes);
                svg.setSize(full_);
                svg.setViewBox(QRect(QPoint(0, 0), full_));
                svg.setResolution(96);
                QPainter painter(&svg);
                Play(painter);
            }
            return svg_;
        }
        if (type == ImageType()) {
            if (image_.isNull()) {
                image_ = QImage(std::max(1, static_cast<int>(full_.width() * bitmapScale_)),
                                std::max(1, static_cast<int>(full_.height() * bitmapScale_)),
                                QImage::Format_ARGB32_Premultiplied);
                image_.fill(Qt::transparent);
                QPainter painter(&image_);
                // A shrunk bitmap replays the picture at its scale; lines
                // thinner than a pixel there still show one pixel wide.
                painter.scale(bitmapScale_, bitmapScale_);
                Play(painter);
            }
            return image_;
        }
        return {};
    }

private:
    void Play(QPainter& painter) const
    {
        for (const QPicture& piece : pieces_)
            painter.drawPicture(0, 0, piece);
    }
    static QString SvgType() { return QStringLiteral("image/svg+xml"); }
    static QString ImageType() { return QStringLiteral("application/x-qt-image"); }

    std::vector<QPicture> pieces_;
    QSize full_;
    double bitmapScale_;
    mutable QByteArray svg_;
    mutable QImage image_;
};

} // namespace

bool TPlatine::Intersects(const TRect& a, const TRect& b)
{
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// ---- Conversions

TPoint TPlatine::DeviceToBoard(TPoint p) const
{
    return BoardMapping().DPtoLP(TPoint{p.X - ScrollX, p.Y - ScrollY});
}

TPoint TPlatine::BoardToParent(TPoint q) const
{
    return BoardMapping().LPtoDP(q);
}

TPoint TPlatine::SnapToGrid(TPoint p) const
{
    const Integer grid = std::max(Grid, 1);
    return {RoundHalfEven(static_cast<double>(p.X) / grid) * grid, RoundHalfEven(static_cast<double>(p.Y) / grid) * grid};
}

// ---- Zoom

void TPlatine::SetZoom(double zoom)
{
    // Written so that a NaN from a degenerate rectangle ends at the minimum.
    Zoom = zoom > MaxZoom ? MaxZoom : zoom >= MinZoom ? zoom : MinZoom;
    const Int64 pixelsPerInch = RoundHalfEven(Zoom * 16);
    Width = static_cast<Integer>(Int64{BoardWidth} * pixelsPerInch / 254);
    Height = static_cast<Integer>(Int64{BoardHeight} * pixelsPerInch / 254);
    if (View)
        View->BoardResized();
}

TPoint TPlatine::ScrollBoxSize() const
{
    return View ? View->ScrollBoxSize() : TPoint{};
}

TPoint TPlatine::ViewCentre() const
{
    const TPoint box = ScrollBoxSize();
    return TPoint{box.X / 2 + ScrollX, box.Y / 2 + ScrollY};
}

void TPlatine::CentreOn(TPoint b)
{
    CentreOn(b, ScrollBoxSize());
}

void TPlatine::CentreOn(TPoint b, TPoint box)
{
    const TPoint v = DeviceToBoard(TPoint{box.X / 2 + ScrollX, box.Y / 2 + ScrollY});
    const TPoint d = BoardToDeviceDelta(TPoint{v.X - b.X, v.Y - b.Y});
    ScrollX -= d.X;
    ScrollY -= d.Y;
}

void TPlatine::Changed()
{
    HideHint();
    if (View) {
        View->BoardChanged();
    } else {
        Left = -ScrollX;
        Top = -ScrollY;
    }
    if (OnChange)
        OnChange();
}

void TPlatine::ZoomIn(TPoint p)
{
    const TPoint b = DeviceToBoard(p);
    SetZoom(Zoom * ZoomStep);
    CentreOn(b);
    Changed();
}

void TPlatine::ZoomOut(TPoint p)
{
    const TPoint b = DeviceToBoard(p);
    SetZoom(Zoom / ZoomStep);
    CentreOn(b);
    Changed();
}

void TPlatine::ZoomToRect(TPoint p)
{
    if (Selector) {
        Selector->Finish();
        TRect r = Selector->Rect;
        NormaliseRect(r);
        const TRect px = BoardMapping().LPtoDP(r);
        TPoint b;
        double zoom;
        if (px.Width() < 5 || px.Height() < 5) {
            b = DeviceToBoard(p);
            zoom = Zoom * ZoomStep;
        } else {
            b = DeviceToBoard(TPoint{px.Left + ScrollX + px.Width() / 2, px.Top + ScrollY + px.Height() / 2});
            const TPoint box = ScrollBoxSize();
            zoom = std::min(static_cast<double>(box.X) / px.Width() * Zoom,
                            static_cast<double>(box.Y) / px.Height() * Zoom);
        }
        SetZoom(zoom);
        CentreOn(b);
        Selector.reset();
    }
    Changed();
    Repaint();
}

void TPlatine::ZoomToFit()
{
    const TPoint box = ScrollBoxSize();
    SetZoom(std::min(box.X * 15.0 / BoardWidth, box.Y * 15.0 / BoardHeight));
    ScrollX = 0;
    ScrollY = 0;
    Repaint();
    Changed();
}

void TPlatine::ZoomToObjects(bool selectedOnly)
{
    if (selectedOnly ? !Objects.AnySelected() : Objects.empty())
        return;
    const TRect r = Objects.GetObjectsRect(selectedOnly);
    const TPoint b{r.Left + r.Width() / 2, r.Top + r.Height() / 2};
    // The scale comes from the board rectangle itself: measured in pixels of
    // the zoom before, it carried that zoom's rounding. And it fits the area
    // the box shows, which loses the scroll bars' room once the zoomed board
    // is larger than the box: the second pass fits what is left.
    TPoint box = ScrollBoxSize();
    for (int pass = 0; pass < 2; ++pass) {
        SetZoom(std::min((box.X - 30.0) * 254 / (16.0 * r.Width()), (box.Y - 30.0) * 254 / (16.0 * r.Height())));
        if (View)
            box = View->VisibleAreaSize(TPoint{Width, Height});
    }
    CentreOn(b, box);
    Repaint();
    Changed();
}

void TPlatine::WheelZoom(bool up)
{
    if (!View)
        return;
    const TRect box = View->ScrollBoxScreenRect();
    const TPoint cursor = View->CursorScreenPos();
    const TPoint b = DeviceToBoard(TPoint{cursor.X - box.Left + ScrollX, cursor.Y - box.Top + ScrollY});
    SetZoom(up ? Zoom * WheelStep : Zoom / WheelStep);
    CentreOn(b);
    Changed();
    Repaint();
    const TPoint at = BoardToParent(b);
    SetCursorPos(TPoint{box.Left + at.X, box.Top + at.Y});
}

// ---- Automatic scrolling

void TPlatine::CheckAutoScroll()
{
    if (!View)
        return;
    const TRect box = View->ScrollBoxScreenRect();
    const TPoint cursor = View->CursorScreenPos();
    AutoScrollDir = 0;
    if (cursor.X > box.Right - 20)
        AutoScrollDir = 4;
    if (cursor.X < box.Left + 20)
        AutoScrollDir = 3;
    if (cursor.Y > box.Bottom - 20)
        AutoScrollDir = 2;
    if (cursor.Y < box.Top + 20)
        AutoScrollDir = 1;
    if (AutoScrollDir != 0) {
        if (Crosshair)
            Crosshair->Hide();
        if (Templine)
            Templine->Hide();
    }
}

void TPlatine::AutoScrollTick()
{
    if (!cursorConfined_ || AutoScrollDir == 0)
        return;
    const Integer step = RoundHalfEven(Zoom * 2);
    // The view goes no further than the board's end: a pointer resting at
    // an edge there scrolls nothing and repaints nothing.
    const TPoint visible = View ? View->VisibleAreaSize(TPoint{Width, Height}) : TPoint{Width, Height};
    const auto within = [](Integer offset, Integer board, Integer shown) {
        return std::clamp(offset, 0, std::max(0, board - shown));
    };
    const TPoint before{ScrollX, ScrollY};
    switch (AutoScrollDir) {
    case 1: ScrollY = within(ScrollY - step, Height, visible.Y); break;
    case 2: ScrollY = within(ScrollY + step, Height, visible.Y); break;
    case 3: ScrollX = within(ScrollX - step, Width, visible.X); break;
    case 4: ScrollX = within(ScrollX + step, Width, visible.X); break;
    default: break;
    }
    if (TPoint{ScrollX, ScrollY} == before)
        return;
    if (Templine)
        Templine->Hide();
    Changed();
    // What is dragged or hangs at the pointer goes along with the view: the
    // pointer held at the edge stays over the same spot of the copy.
    if (Tracking && View && (Mode == TBoardMode::Select || Mode == TBoardMode::Placing)) {
        const TRect box = View->ScrollBoxScreenRect();
        const TPoint cursor = View->CursorScreenPos();
        DragMove(cursor.X - box.Left + ScrollX, cursor.Y - box.Top + ScrollY, 0);
    }
}

// ---- Painting

void TPlatine::InvalidateBoardRect(const TRect& r)
{
    if (!View || UpdateLocked)
        return;
    // A pixel more on every side for the pens' rounding.
    const TRect d = BoardMapping().LPtoDP(r);
    View->InvalidateDeviceRect(TRect{d.Left - 1, d.Top - 1, d.Right + 2, d.Bottom + 2});
}

void TPlatine::Paint(TCanvas& canvas)
{
    if (UpdateLocked)
        return;
    PrepareCanvas(canvas);
    const TPlatine* root = RootBoard();
    canvas.Brush.SetColor(root->running_ ? RunBackground : PaletteIndex(1));
    canvas.FillRect(TRect{0, 0, BoardWidth, BoardHeight});
    if (root->GridVisible && !running_)
        DrawGrid(canvas);
    DrawObjects(canvas);
    PaintFeedback(canvas);
}

void TPlatine::DrawGrid(TCanvas& canvas)
{
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Mode = TPenMode::pmCopy;
    canvas.Pen.Width = 1;
    canvas.Pen.Color = PaletteIndex(2);
    // The finest spacing drawn is Grid, coarser ones where it would be
    // 9 pixels or less.
    Integer step = std::max(Grid / 2, 1);
    do
        step *= 2;
    while (BoardToDeviceDelta(TPoint{step, 0}).X <= 9 && step < BoardWidth);
    // Only the lines inside the area being painted.
    const TRect clip = canvas.ClipRect();
    auto first = [&](Integer from) { return std::max(from / step, 0); };
    auto last = [&](Integer to, Integer size) { return std::min(to / step + 1, size / step); };
    for (Integer i = first(clip.Top); i <= last(clip.Bottom, BoardHeight); ++i) {
        canvas.MoveTo(0, i * step);
        canvas.LineTo(BoardWidth, i * step);
    }
    for (Integer i = first(clip.Left); i <= last(clip.Right, BoardWidth); ++i) {
        canvas.MoveTo(i * step, 0);
        canvas.LineTo(i * step, BoardHeight);
    }
}

void TPlatine::DrawObjects(TCanvas& canvas)
{
    TRect clip = canvas.ClipRect();
    clip = {clip.Left - 1, clip.Top - 1, clip.Right + 1, clip.Bottom + 1};
    drawnObjects_ = 0;
    // By index: a drawing that reaches the main window may come back here.
    for (std::size_t i = 0; i < Objects.size(); ++i) {
        TBauteil* object = Objects[i];
        object->PrintBlackWhite = PrintMode;
        if (Intersects(object->GetBounds(), clip)) {
            object->Draw(canvas);
            ++drawnObjects_;
        }
        object->PrintBlackWhite = false;
    }
}

void TPlatine::PaintFeedback(TCanvas& canvas)
{
    // The rubber bands of this board's drag: red previews of the pieces
    // that will keep the unmoved wires attached.
    if (RubberBandsActive && Tracking) {
        canvas.Pen.Mode = TPenMode::pmCopy;
        canvas.Pen.Style = TPenStyle::psSolid;
        canvas.Pen.Color = RubberBandColour;
        canvas.Pen.Width = 3;
        for (const TGummibandPoint& band : rubberBands_) {
            canvas.MoveTo(band.FixedEnd.X, band.FixedEnd.Y);
            canvas.LineTo(band.MovingEnd.X, band.MovingEnd.Y);
        }
    }
    if (Selector)
        Selector->Paint(canvas);
    // Wire feedback belongs to wire mode; a mode switched from outside
    // leaves no line behind.
    if (Templine && Mode == TBoardMode::Wire && Tracking)
        Templine->Paint(canvas);
    if (Crosshair && Mode == TBoardMode::Wire)
        Crosshair->Paint(canvas);
}

// ---- Picture of the selection

void TPlatine::CopyAsMetafile()
{
    if (!Objects.AnySelected())
        return;
    const TRect r = Objects.GetObjectsRect(true);
    // Twice the board's real size (0.2 mm per board unit), the scale of the
    // picture frame: 192 pixels per 254 units at 96 dots per inch.
    constexpr double PixelsPerUnit = 192.0 / 254.0;
    // The bitmap beside it shrinks a selection spread over a large board to
    // a bounded number of pixels: its memory and the time to fill it would
    // otherwise grow with the area, not with what is drawn.
    constexpr double MaxBitmapPixels = 4.0e6;
    const QSize full(static_cast<int>(r.Width() * PixelsPerUnit) + 1, static_cast<int>(r.Height() * PixelsPerUnit) + 1);
    const double area = static_cast<double>(full.width()) * full.height();
    const double bitmapScale = area > MaxBitmapPixels ? std::sqrt(MaxBitmapPixels / area) : 1.0;
    // A piece is ended once it holds this much: its end takes a few
    // milliseconds, between two of the command's steps.
    constexpr int PieceBytes = 1 << 20;
    std::vector<QPicture> pieces;
    std::optional<TCanvas> canvas;
    const auto endPiece = [&] {
        canvas->Painter()->end();
        canvas.reset();
    };
    for (std::size_t i = 0; i < Objects.size(); ++i) {
        TBauteil* object = Objects[i];
        if (!object->IsSelected())
            continue;
        // A large selection takes its time to draw: the windows paint
        // meanwhile, the progress shows, and a stop ends the copy here.
        ShellHooks.Progress.YieldOrStop();
        if (canvas && pieces.back().size() >= PieceBytes)
            endPiece();
        if (!canvas) {
            canvas.emplace(&pieces.emplace_back());
            canvas->SetMapMode(TMapMode::MM_ANISOTROPIC);
            canvas->SetWindowOrg(r.Left, r.Top);
            // The mapping in whole numbers, as fine as the frame's scale.
            constexpr Integer Units = 254 * 40;
            canvas->SetWindowExt(Units, Units);
            canvas->SetViewportOrg(0, 0);
            canvas->SetViewportExt(192 * 40, 192 * 40);
            canvas->SelectPalette(BoardPalette);
        }
        // Drawn unselected and selected again: the board looks as it did,
        // so none of it waits to be painted again for the copy.
        const auto select = [&](bool selected) {
            const TFlagScope unchanged(UpdateLocked, true);
            object->SetSelected(selected);
        };
        select(false);
        object->Draw(*canvas);
        select(true);
    }
    if (canvas)
        endPiece();
    auto* mime = new TSelectionPicture(std::move(pieces), full, bitmapScale);
    QGuiApplication::clipboard()->setMimeData(mime);
}
