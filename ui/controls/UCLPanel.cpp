/*
 * Keeps a panel's contents margins in step with its window border and bevel, and paints them from
 * the outside in: window border, background, bevel, size grip. A bevel change arrives in
 * GetChange(), which updates the margins before the base class handles it. Both layout and
 * painting ask CurrentBevel(), so a face controller's bevel replaces the owned one in both.
 */
#include "ui/controls/UCLPanel.h"

#include "platform/Colors.h"
#include "platform/GdiDraw.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

TUCLCustomPanel::TUCLCustomPanel(QWidget* Parent) : TUCLCustomControl(Parent)
{
}

void TUCLCustomPanel::resizeEvent(QResizeEvent* Event)
{
    TUCLCustomControl::resizeEvent(Event);
    if (DrawsParentBackground())
        RefreshBackground();
}

void TUCLCustomPanel::moveEvent(QMoveEvent* Event)
{
    TUCLCustomControl::moveEvent(Event);
    // What shows through from the parent depends on the panel's position, so a move makes it stale
    // even at the same size.
    if (DrawsParentBackground())
        RefreshBackground();
}

TUCLCustomBevelPanel::TUCLCustomBevelPanel(QWidget* Parent) : TUCLCustomPanel(Parent)
{
    FBevel.NativeBorder = true;
    FBevel.OnChange = [this](TPersistent* sender) { GetChange(sender); };
    // Virtual calls made from this constructor stop at this class, so GripReserve() counts as 0
    // here, whatever a descendant returns.
    UpdateClientArea();
}

Integer TUCLCustomBevelPanel::WindowBorderWidth() const
{
    if (CurrentBevel()->Mode() != TUCLBevelMode::bmWindows)
        return 0;
    return Ctl3D() ? 2 : 1;
}

TRect TUCLCustomBevelPanel::BevelClientRect() const
{
    const Integer nc = WindowBorderWidth();
    return CurrentBevel()->BevelClientRect(Rect(nc, nc, width() - nc, height() - nc));
}

TRect TUCLCustomBevelPanel::GetSizeGripRect() const
{
    const TRect client = BevelClientRect();
    const QStyle* style = QApplication::style();
    const int extent = style ? style->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
    return Rect(client.Right - extent, client.Bottom - extent, client.Right, client.Bottom);
}

void TUCLCustomBevelPanel::GetChange(TPersistent* Sender)
{
    UpdateClientArea();
    TUCLCustomPanel::GetChange(Sender);
}

void TUCLCustomBevelPanel::UpdateClientArea()
{
    const Integer nc = WindowBorderWidth();
    const TUCLBevel& bevel = *CurrentBevel();
    // Measures the bevel on a trial rectangle, so the margins don't depend on the panel's size and
    // a resize needn't update them. If the bevel takes 3 pixels a side, inner runs from 3 to 997
    // and each margin is nc + 3. This holds only while the bevel's widths don't vary with the
    // rectangle.
    const TRect inner = bevel.BevelClientRect(Rect(0, 0, 1000, 1000));
    setContentsMargins(nc + inner.Left, nc + inner.Top, nc + 1000 - inner.Right,
                       nc + 1000 - inner.Bottom + GripReserve());
}

void TUCLCustomBevelPanel::Paint(QPainter& Painter)
{
    const int w = width(), h = height();
    const Integer nc = WindowBorderWidth();
    if (nc > 0) {
        // The qualified calls bypass this class's own overrides, which draw a bevel or nothing
        // instead of the window border.
        if (Flat())
            ShowsHotBorder() ? TUCLCustomControl::DrawHotBorder(Painter) : TUCLCustomControl::DrawFlatBorder(Painter);
        else if (Ctl3D()) {
            TRect r = Rect(0, 0, w, h);
            DrawEdge(Painter, r, EDGE_SUNKEN, BF_RECT);
        } else {
            FrameRect(Painter, Rect(0, 0, w, h), clWindowFrame);
        }
    }
    const TRect client = Rect(nc, nc, w - nc, h - nc);
    // Filling here would cover the parent's background.
    if (!DrawsParentBackground())
        FillRect(Painter, client, CurrentColor());
    // A bevel from the face controller is the look of the current state: it
    // shows on a flat panel too.
    if (!Flat() || HasFocus() || TUCLCustomControl::CurrentBevel())
        CurrentBevel()->PaintBevel(Painter, client, CurrentTransparent());
    else if (nc == 0)
        ShowsHotBorder() ? DrawHotBorder(Painter) : DrawFlatBorder(Painter);
    if (SizeGrip())
        DrawSizeGrip(Painter, GetSizeGripRect());
}

void TUCLCustomBevelPanel::DrawFlatBorder(QPainter& Painter)
{
    // The cold look shows no bevel: its bands keep the background that the
    // paint has just laid down.
}

void TUCLCustomBevelPanel::DrawHotBorder(QPainter& Painter)
{
    const Integer nc = WindowBorderWidth();
    CurrentBevel()->PaintBevel(Painter, Rect(nc, nc, width() - nc, height() - nc), true);
}
