/*
 * Draws the selection handles over a TDesign container and turns mouse events into moving or
 * resizing its elements. The widget lies on top of the elements but lets the mouse through, so
 * events come in by calls to Press, MouseMove, Release and DoubleClick, with positions in
 * container coordinates. Each takes over the element's frame through Work; points and outlines are
 * then relative to that frame. A press on a usable handle sets ActiveHandle and starts a resize,
 * otherwise the container is asked to start a move. Moves update the outline or Offset, and
 * Release applies the new bounds or ends the move.
 */
#include "panel/framework/Sizer.h"

#include "engine/Globals.h"
#include "engine/ShellHooks.h"
#include "panel/framework/Design.h"
#include "panel/framework/FP_Element.h"
#include "panel/framework/PanelGlobals.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

Integer RoundEven(long double value)
{
    return static_cast<Integer>(std::nearbyint(value));
}

// Down to the grid, truncating toward zero as the integer division does.
Integer GridDown(Integer v)
{
    // A grid size of 0 leaves the value alone and avoids a division by zero. With a grid of 8, 13
    // becomes 8 and -13 becomes -8.
    return GridSize > 0 ? v / GridSize * GridSize : v;
}

// The numbers are the indexes of Handles(): 1 to 3 run down the left side, 4 and 5 are top and
// bottom centre, 6 is right centre, 7 and 8 are the right corners. Opposite corners share a
// diagonal.
Qt::CursorShape HandleCursor(Integer handle)
{
    switch (handle) {
    case 1:
    case 8: return Qt::SizeFDiagCursor;
    case 3:
    case 7: return Qt::SizeBDiagCursor;
    case 2:
    case 6: return Qt::SizeHorCursor;
    default: return Qt::SizeVerCursor;
    }
}

} // namespace

TSizer::TSizer(TDesign* owner) : QWidget(owner), owner_(owner)
{
    setObjectName("Sizer");
    // Without this the overlay would catch the clicks meant for the elements beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

// Six pixels more on each side, just the size of a handle, so the handles lie around the element
// and do not cover it. An element at (50, 30) of 100 x 40 has the frame (44, 24) of 112 x 52.
QRect TSizer::FrameOf(const TFP_Element* element)
{
    return element->geometry().adjusted(-6, -6, 6, 6);
}

// Relative to the frame's corner. Entry 0 stays empty so that the handle number is the index and 0
// can mean no handle. The corner points are inclusive, so a box from 0 to 5 is 6 pixels wide; in a
// frame of 112 x 52 handle 8 covers (106, 46) to (111, 51).
std::array<QRect, 9> TSizer::Handles(QSize frame)
{
    const int w = frame.width(), h = frame.height();
    const int w2 = w / 2, h2 = h / 2;
    auto box = [](int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r, b)); };
    return {QRect(),
            box(0, 0, 5, 5),
            box(0, h2 - 3, 5, h2 + 2),
            box(0, h - 6, 5, h - 1),
            box(w2 - 3, 0, w2 + 2, 5),
            box(w2 - 3, h - 6, w2 + 2, h - 1),
            box(w - 6, h2 - 3, w - 1, h2 + 2),
            box(w - 6, 0, w - 1, 5),
            box(w - 6, h - 6, w - 1, h - 1)};
}

// Resizing is for a single element; with several selected the handles merely mark them.
bool TSizer::GetSizeable() const
{
    return owner_->Selection.size() == 1;
}

// Side handles need their own direction, corners need both. No element, or handle 0, allows
// nothing.
bool TSizer::HandleAllowed(const TFP_Element* element, Integer handle)
{
    const bool horizontal = element && element->GetBisteHSkalierbar();
    const bool vertical = element && element->GetBisteVSkalierbar();
    switch (handle) {
    case 2:
    case 6: return horizontal;
    case 4:
    case 5: return vertical;
    case 1:
    case 3:
    case 7:
    case 8: return horizontal && vertical;
    default: return false;
    }
}

// The point is relative to the frame. On a small element the boxes overlap and the highest number
// wins: a frame 16 wide has column 5 in both handle 1 and handle 4, and 4 is found.
Integer TSizer::HandleAt(const TFP_Element* element, QPoint point) const
{
    const auto handles = Handles(FrameOf(element).size());
    Integer found = 0;
    for (Integer i = 1; i <= 8; ++i)
        if (handles[i].contains(point))
            found = i;
    return HandleAllowed(element, found) ? found : 0;
}

// ---- Painting

void TSizer::Invalidate(const QRect& area)
{
    // Areas add up here until paintEvent empties the rectangle.
    pending_ = pending_.isNull() ? area : pending_.united(area);
    Refresh();
    // One growing rectangle: the repaint manager keeps it as one, however
    // many frames a command changes.
    update(pending_);
}

void TSizer::Refresh()
{
    if (geometry() != owner_->rect())
        setGeometry(owner_->rect());
    // Outside editing the overlay still appears while a rubber band or an outline has to be drawn.
    const bool shown = owner_->isEditing || !Rubber.isNull() || !Outline.isNull();
    setVisible(shown);
    if (!shown)
        return;
    // Elements added since are stacked above: back on top (looking only at
    // the end of the list, which a large panel must not search).
    const QObjectList& siblings = owner_->children();
    // The last child is the topmost, so the search runs backwards and ends at the first real child
    // widget. raise() reorders this very list, so the loop must not go on after it.
    for (auto it = siblings.rbegin(); it != siblings.rend(); ++it) {
        if (!(*it)->isWidgetType() || static_cast<QWidget*>(*it)->isWindow())
            continue;
        if (*it != this)
            raise();
        break;
    }
}

void TSizer::paintEvent(QPaintEvent* event)
{
    pending_ = QRect();
    QPainter painter(this);
    // During a move the handles are left out.
    if (!Moving) {
        const bool sizeable = GetSizeable();
        for (const TFP_Element* element : owner_->Selection) {
            const QRect frame = FrameOf(element);
            if (!frame.intersects(event->rect()))
                continue;
            const auto handles = Handles(frame.size());
            for (Integer i = 1; i <= 8; ++i) {
                const bool usable = sizeable && HandleAllowed(element, i);
                // Black marks a handle that can be dragged, grey one that cannot.
                painter.fillRect(handles[i].translated(frame.topLeft()), usable ? Qt::black : QColor(0x80, 0x80, 0x80));
            }
        }
    }
    // The rubber band and the resize outline invert what lies beneath, dotted.
    painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    for (const QRect& r : {Rubber, Outline})
        if (!r.isNull())
            painter.drawRect(r.normalized().adjusted(0, 0, -1, -1));
}

// ---- The mouse

void TSizer::Work(TFP_Element* element)
{
    // With no element frame_ keeps its old value, so callers test ElementEntry before they use it.
    ElementEntry = element;
    if (element)
        frame_ = FrameOf(element);
}

// Control switches the grid off. ResizeStart and the later points pass through here alike, so the
// distance between them is a multiple of the grid: with 8, from 13 to 30 counts as 8 to 24, which
// is 16.
QPoint TSizer::Snapped(QPoint point, Qt::KeyboardModifiers modifiers) const
{
    if (modifiers & Qt::ControlModifier)
        return point;
    return QPoint(GridDown(point.x()), GridDown(point.y()));
}

void TSizer::StartMove(QPoint point)
{
    MoveStart = point;
    owner_->StartMoving();
}

void TSizer::Press(TFP_Element* element, QMouseEvent* event)
{
    Work(element);
    if (!ElementEntry || event->button() != Qt::LeftButton)
        return;
    if (DoubleClicked) {
        DoubleClicked = false;
        return;
    }
    // Taken before the press can change anything, and only if something was modified.
    if (ProjectModified && ShellHooks.TakeSnapshot)
        ShellHooks.TakeSnapshot();
    const QPoint point = event->position().toPoint() - frame_.topLeft();
    // The container may select an element above this one instead.
    if (owner_->SizerHitRequest(ElementEntry, point + frame_.topLeft()))
        return;
    const Integer handle = HandleAt(ElementEntry, point);
    if (handle != 0 && GetSizeable()) {
        ActiveHandle = handle;
        // The reference point for dx and dy in ComputeOutline; for this first outline both are 0,
        // so it shows the present size.
        ResizeStart = Snapped(point, event->modifiers());
        SnapToGridLines = false;
        DrawOutline(ComputeOutline(ResizeStart));
        return;
    }
    MoveStart = point;
    // Shift takes the element out of the selection and does not start a move here.
    if (event->modifiers() & Qt::ShiftModifier) {
        owner_->SizerDeselectRequest(ElementEntry);
        return;
    }
    StartMove(point);
}

void TSizer::MouseMove(TFP_Element* element, QMouseEvent* event)
{
    Work(element);
    if (!ElementEntry)
        return;
    // The pointer stays 7 pixels inside the container while a button is held.
    QPoint inContainer = event->position().toPoint();
    // The upper limit is at least 7, as std::clamp needs limits in order even in a tiny container.
    // At a width of 300 the pointer stays within 7 to 292.
    if (event->buttons() & Qt::LeftButton)
        inContainer = QPoint(std::clamp(inContainer.x(), 7, std::max(7, owner_->width() - 8)),
                             std::clamp(inContainer.y(), 7, std::max(7, owner_->height() - 8)));
    const QPoint point = inContainer - frame_.topLeft();
    const Integer handle = HandleAt(ElementEntry, point);
    OverHandle = handle != 0;
    owner_->ContainerMouseMove(inContainer, Qt::NoButton);
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool sizeable = GetSizeable();
    // A move already running goes on even when the pointer crosses a handle; a resize never comes
    // in here.
    if (ActiveHandle == 0 && (!OverHandle || Moving)) {
        owner_->unsetCursor();
        if (!Moving) {
            // Follows the pointer until a move begins, so that the move starts with no jump.
            MoveStart = point;
            if (event->buttons() & Qt::LeftButton)
                StartMove(point);
            return;
        }
        Offset = point - MoveStart;
        if (!(modifiers & Qt::ControlModifier)) {
            if (modifiers & Qt::ShiftModifier) {
                // Shift puts the element's corner on the grid.
                const Integer left = frame_.x() + 6, top = frame_.y() + 6;
                Offset = QPoint(GridDown(left + Offset.x() + GridSize / 2) - left,
                                GridDown(top + Offset.y() + GridSize / 2) - top);
            } else {
                // Here the distance is on the grid, not the corner: a way of 14 becomes 10, and an
                // element at 23 goes to 33.
                Offset = QPoint(GridDown(Offset.x()), GridDown(Offset.y()));
            }
        }
        owner_->MoveSelection();
        return;
    }
    if (OverHandle) {
        if (sizeable)
            owner_->setCursor(HandleCursor(handle));
        else
            owner_->setCursor(Qt::ArrowCursor);
    }
    if (ActiveHandle == 0)
        return;
    // The selection can change while the button is down; a resize needs exactly one element.
    if (!sizeable) {
        owner_->unsetCursor();
        return;
    }
    SnapToGridLines = modifiers & Qt::ShiftModifier;
    const QRect outline = ComputeOutline(Snapped(point, modifiers));
    if (outline != LastOutline || !OutlineShown)
        DrawOutline(outline);
}

void TSizer::Release(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Reads the frame again from the element's present geometry.
    Work(ElementEntry);
    // Clears the display only; LastOutline keeps its value and is read below.
    EraseOutline();
    const bool wasMoving = Moving;
    if (wasMoving)
        owner_->EndMoving();
    Moving = false;
    owner_->unsetCursor();
    const Integer handle = ActiveHandle;
    // Reset before the early return, so that no resize is left active after a release.
    ActiveHandle = 0;
    // The element was let go while the button was down: nothing to resize.
    if (handle == 0 || !ElementEntry)
        return;
    const QRect outline = LastOutline;   // (left, top, right, bottom), normalised
    // An edge dragged past its opposite swaps the two; sorting them keeps the order right.
    const int left = std::min(outline.left(), outline.right());
    const int right = std::max(outline.left(), outline.right());
    const int top = std::min(outline.top(), outline.bottom());
    const int bottom = std::max(outline.top(), outline.bottom());
    // Both the old and the new frame need a repaint, so this one comes before SetBounds.
    Invalidate(frame_);
    // The element's new place: one pixel inside the outline.
    ElementEntry->SetBounds(frame_.x() + left + 1, frame_.y() + top + 1, right - left - 2, bottom - top - 2);
    Invalidate(FrameOf(ElementEntry));
    owner_->RefreshTransparency(nullptr);
    ProjectModified = true;
}

void TSizer::DoubleClick(TFP_Element* element, QMouseEvent* event)
{
    Work(element);
    if (!ElementEntry)
        return;
    DoubleClicked = true;
    // The old frame is marked before the dialog, as the element may have another size afterwards.
    Invalidate(frame_);
    ElementEntry->EditProperties();
    ElementEntry->ApplyAspectRatio();
    Invalidate(FrameOf(ElementEntry));
    // The press of the second click comes after the dialog and is dropped.
    Press(element, event);
}

// ---- The resize outline

QRect TSizer::ComputeOutline(QPoint point) const
{
    // The outline begins one pixel outside the element, at 5 and W - 5 relative to the frame.
    // Edges that the handle does not touch keep these values.
    const int W = frame_.width(), H = frame_.height();
    int left = 5, top = 5, right = W - 5, bottom = H - 5;
    const int dx = point.x() - ResizeStart.x();
    const int dy = point.y() - ResizeStart.y();
    // The aspect ratio is width to height after f is taken off both spans, so f is subtracted
    // before and added after each conversion.
    const int f = 2 * ElementEntry->FrameWidth();
    const long double r = ElementEntry->GetAspectRatio();
    // At a corner the larger movement leads and the other side is worked out from it; a tie counts
    // as vertical.
    const bool vertical = std::abs(dy) >= std::abs(dx);
    if (r <= 0) {
        switch (ActiveHandle) {
        case 1: left = 5 + dx; top = 5 + dy; break;
        case 2: left = 5 + dx; break;
        case 3: left = 5 + dx; bottom = H - 5 + dy; break;
        case 4: top = 5 + dy; break;
        case 5: bottom = H - 5 + dy; break;
        case 6: right = W - 5 + dx; break;
        case 7:
            top = 5 + dy;
            if (!vertical)
                right = W - 5 + dx;
            break;
        case 8:
            bottom = H - 5 + dy;
            if (!vertical)
                right = W - 5 + dx;
            break;
        }
    } else {
        switch (ActiveHandle) {
        case 1:
            // The bottom right corner stays where it is. With W 112, H 52, f 4, r 2 and dx -20,
            // left is -15, the inner height is 118 / 2 = 59 and top is 47 - 4 - 59 = -16.
            if (!vertical) {
                left = 5 + dx;
                top = H - 5 - f - RoundEven((W - 5 - left - f) / r);
            } else {
                top = 5 + dy;
                left = W - 5 - f - RoundEven(r * (H - 5 - top - f));
            }
            break;
        case 2:
            left = 5 + dx;
            bottom = 5 + f + RoundEven((W - 5 - left - f) / r);
            break;
        case 3:
            // The top right corner stays where it is.
            if (!vertical) {
                left = 5 + dx;
                bottom = 5 + f + RoundEven((W - 5 - left - f) / r);
            } else {
                bottom = H - 5 + dy;
                left = W - 5 - f - RoundEven(r * (bottom - 5 - f));
            }
            break;
        case 4:
            // A side handle has to move a second edge to keep the ratio: here the right one
            // follows and the left stays.
            top = 5 + dy;
            right = 5 + f + RoundEven(r * (H - 5 - top - f));
            break;
        case 5:
            bottom = H - 5 + dy;
            right = 5 + f + RoundEven(r * (bottom - 5 - f));
            break;
        case 6:
            // The height comes from the width alone and H plays no part: with W 112, dx 20, f 4
            // and r 2, right is 127 and bottom is 5 + 4 + 59 = 68.
            right = W - 5 + dx;
            bottom = 5 + f + RoundEven((right - 5 - f) / r);
            break;
        case 7:
            // The bottom left corner stays where it is.
            if (!vertical) {
                right = W - 5 + dx;
                top = H - 5 - f - RoundEven((right - 5 - f) / r);
            } else {
                top = 5 + dy;
                right = 5 + f + RoundEven(r * (H - 5 - top - f));
            }
            break;
        case 8:
            if (!vertical) {
                right = W - 5 + dx;
                bottom = 5 + f + RoundEven((right - 5 - f) / r);
            } else {
                bottom = H - 5 + dy;
                right = 5 + f + RoundEven(r * (bottom - 5 - f));
            }
            break;
        }
    }
    if (SnapToGridLines && GridSize > 0) {
        // In container coordinates the moving edges go onto the grid lines.
        const int ox = frame_.x(), oy = frame_.y();
        int l = left + ox, t = top + oy, rr = right + ox, b = bottom + oy;
        // The outline lies one pixel outside the element, so -1 here and +1 below put the element
        // itself on the grid. With a grid of 10, edges at 23 and 58 become 19 and 51, and Release
        // makes that position 20 and width 30.
        auto snapLow = [](int v) { return v / GridSize * GridSize - 1; };
        auto snapHigh = [](int v) { return v / GridSize * GridSize + 1; };
        const Integer h = ActiveHandle;
        // Only the edges the active handle moves are snapped; the fixed ones may lie off the grid.
        if (h == 1 || h == 2 || h == 3)
            l = snapLow(l);
        if (h == 1 || h == 4 || h == 7)
            t = snapLow(t);
        if (h == 6 || h == 7 || h == 8)
            rr = snapHigh(rr);
        if (h == 3 || h == 5 || h == 8)
            b = snapHigh(b);
        if (r > 0) {
            // Snapping has disturbed the ratio, so the side that led above leads again. The edge
            // that follows it need not end on a grid line.
            const bool widthLeads = h == 2 || h == 6 || ((h == 1 || h == 3 || h == 7 || h == 8) && !vertical);
            if (widthLeads) {
                const int height = RoundEven((rr - l) / r);
                // The top handles hold the bottom edge, the others the top edge.
                if (h == 1 || h == 7)
                    t = b - height;
                else
                    b = t + height;
            } else {
                const int width = RoundEven(r * (b - t));
                // The left corners hold the right edge, the others the left edge.
                if (h == 1 || h == 3)
                    l = rr - width;
                else
                    rr = l + width;
            }
        }
        left = l - ox;
        top = t - oy;
        right = rr - ox;
        bottom = b - oy;
    }
    // The rectangle may be inverted, as edges can be dragged past each other; it carries four
    // edges, so read those and not its width or height.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void TSizer::DrawOutline(const QRect& outline)
{
    LastOutline = outline;
    OutlineShown = true;
    // The element's new outline: one pixel inside the computed rectangle.
    const QPoint at = frame_.topLeft();
    // Inclusive corners, hence 2 less at right and bottom: the outline 5, 5, 107, 47 in a frame at
    // (44, 24) becomes (50, 30) to (149, 69), the 100 x 40 that Release would set.
    owner_->ShowOutline(QRect(at + QPoint(outline.left() + 1, outline.top() + 1),
                              at + QPoint(outline.right() - 2, outline.bottom() - 2)));
}

void TSizer::EraseOutline()
{
    if (!OutlineShown)
        return;
    OutlineShown = false;
    // A null rectangle tells the container that there is no outline any more.
    owner_->ShowOutline(QRect());
}
