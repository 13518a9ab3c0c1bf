#include "engine/PlatineView.h"

#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/Dialogs.h"
#include "platform/FlagScope.h"
#include "platform/AnsiText.h"
#include "platform/MouseCursor.h"
#include "platform/ScreenCursors.h"
#include "platform/VirtualKeys.h"

#include <QApplication>
#include <QBackingStore>
#include <QCursor>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <exception>
#include <optional>

namespace {

// The background of the scroll box where the board does not reach.
constexpr TColor ScrollBoxColour = 0xF6FFFF;

QCursor CursorShape(Integer cursor)
{
    return ScreenCursor(cursor);
}

std::optional<TMouseButton> ButtonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return TMouseButton::mbLeft;
    case Qt::RightButton: return TMouseButton::mbRight;
    case Qt::MiddleButton: return TMouseButton::mbMiddle;
    default: return std::nullopt;
    }
}

} // namespace

template <class F>
void TPlatineView::Guarded(F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        // The messages are UTF-8, the box takes the program's 8-bit text.
        ShowMessage(QStringToAnsi(QString::fromUtf8(e.what())));
    } catch (...) {
        ShowMessage("?");
    }
}

TPlatineView::TPlatineView(TPlatine& board, QWidget* parent) : QAbstractScrollArea(parent), board_(&board)
{
    setObjectName("PlatineScrollbox");
    board.SetView(this);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
    autoScrollTimer_.setObjectName("AutoScrollTimer");
    autoScrollTimer_.setInterval(20);
    connect(&autoScrollTimer_, &QTimer::timeout, this, [this] {
        if (board_)
            Guarded([&] { Shown().AutoScrollTick(); });
    });
    autoScrollTimer_.start();
    // The pieces of a repaint that did not fit its budget follow once the
    // windows have had their turn.
    nextPiece_.setSingleShot(true);
    nextPiece_.setInterval(0);
    connect(&nextPiece_, &QTimer::timeout, this, [this] { viewport()->update(changed_); });
    board.SetZoom(board.Zoom);
    BoardChanged();
}

TPlatineView::~TPlatineView()
{
    if (board_ && board_->View == this)
        board_->SetView(nullptr);
}

// ---- IBoardView

void TPlatineView::InvalidateDeviceRect(const TRect& rect)
{
    // A command that changes many objects on view marks their bounds as one
    // area: the region of many small areas takes longer to grow with each.
    constexpr int MaxMarkedAreas = 64;
    QWidget* area = viewport();
    const QRect r = QRect(rect.Left, rect.Top, rect.Width(), rect.Height()) & area->rect();
    if (r.isEmpty())
        return;
    if (markedAreas_ < MaxMarkedAreas) {
        ++markedAreas_;
        markedBounds_ |= r;
        changed_ += r;
        area->update(r);
    } else if (!markedBounds_.contains(r) || markedAreas_ == MaxMarkedAreas) {
        markedAreas_ = MaxMarkedAreas + 1;
        markedBounds_ |= r;
        changed_ += markedBounds_;
        area->update(markedBounds_);
    }
}

void TPlatineView::RepaintBoard()
{
    changed_ = viewport()->rect();
    viewport()->update();
}

void TPlatineView::SetBoardCursor(Integer cursor)
{
    if (cursor == cursor_)
        return;
    cursor_ = cursor;
    viewport()->setCursor(CursorShape(cursor));
}

void TPlatineView::CentreMousePointer()
{
    const QPoint centre = viewport()->mapToGlobal(viewport()->rect().center());
    SetCursorPos(TPoint{centre.x(), centre.y()});
}

void TPlatineView::CopySelectionPicture()
{
    if (board_)
        Shown().CopyAsMetafile();
}

TPoint TPlatineView::ScrollBoxSize() const
{
    return {width(), height()};
}

TPoint TPlatineView::VisibleAreaSize(TPoint boardSize) const
{
    // As the scroll area lays itself out, which it does only once the event
    // loop runs: a bar shows where the board is larger than what is left.
    const int frame = 2 * frameWidth();
    const int barWidth = verticalScrollBar()->sizeHint().width();
    const int barHeight = horizontalScrollBar()->sizeHint().height();
    bool across = false;
    bool down = false;
    for (int pass = 0; pass < 2; ++pass) {
        across = boardSize.X > width() - frame - (down ? barWidth : 0);
        down = boardSize.Y > height() - frame - (across ? barHeight : 0);
    }
    return {width() - frame - (down ? barWidth : 0), height() - frame - (across ? barHeight : 0)};
}

TRect TPlatineView::ScrollBoxScreenRect() const
{
    const QPoint origin = viewport()->mapToGlobal(QPoint(0, 0));
    return {origin.x(), origin.y(), origin.x() + viewport()->width(), origin.y() + viewport()->height()};
}

void TPlatineView::HoldMousePointer(bool hold)
{
    holdPointer_ = hold;
    // A dialog over the window takes the mouse for its time.
    if (hold)
        window()->installEventFilter(this);
    else
        window()->removeEventFilter(this);
    UpdatePointerHold();
}

bool TPlatineView::HoldsPointer() const
{
    const QWidget* modal = QApplication::activeModalWidget();
    return holdPointer_ && board_ && !locked_ && isVisible() && (!modal || modal == window());
}

void TPlatineView::UpdatePointerHold()
{
    QWidget* area = viewport();
    const bool hold = HoldsPointer();
    if (hold && QWidget::mouseGrabber() != area)
        area->grabMouse();
    else if (!hold && QWidget::mouseGrabber() == area)
        area->releaseMouse();
}

void TPlatineView::SetLocked(bool locked)
{
    locked_ = locked;
    UpdatePointerHold();
}

bool TPlatineView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window() && (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowUnblocked))
        UpdatePointerHold();
    return QAbstractScrollArea::eventFilter(watched, event);
}

void TPlatineView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    ForgetChanges();
    UpdatePointerHold();
}

void TPlatineView::hideEvent(QHideEvent* event)
{
    QAbstractScrollArea::hideEvent(event);
    UpdatePointerHold();
}

TPoint TPlatineView::CursorScreenPos() const
{
    const QPoint p = haveGlobalPos_ ? lastGlobalPos_ : QCursor::pos();
    return {p.x(), p.y()};
}

void TPlatineView::BoardResized()
{
    ForgetChanges();
    UpdateRanges();
    viewport()->update();
}

void TPlatineView::BoardChanged()
{
    if (!board_)
        return;
    ForgetChanges();
    UpdateRanges();
    {
        const TFlagScope adjusting(adjusting_, true);
        horizontalScrollBar()->setValue(board_->ScrollX);
        verticalScrollBar()->setValue(board_->ScrollY);
    }
    TakeScrollPositions();
    viewport()->update();
}

void TPlatineView::BoardDestroyed()
{
    board_ = nullptr;
    ForgetChanges();
    HoldMousePointer(false);
    autoScrollTimer_.stop();
    viewport()->update();
}

void TPlatineView::MouseEditingEnded()
{
    // A release the replaced board never saw must not take the next press
    // to the scroll box.
    scrollBoxGrab_ = false;
}

// ---- Scrolling

void TPlatineView::UpdateRanges()
{
    if (!board_)
        return;
    // The board keeps the offsets it wants until it asks for them.
    const TFlagScope adjusting(adjusting_, true);
    const QSize box = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, board_->Width - box.width()));
    horizontalScrollBar()->setPageStep(box.width());
    verticalScrollBar()->setRange(0, std::max(0, board_->Height - box.height()));
    verticalScrollBar()->setPageStep(box.height());
}

void TPlatineView::TakeScrollPositions()
{
    board_->ScrollX = horizontalScrollBar()->value();
    board_->ScrollY = verticalScrollBar()->value();
    board_->Left = -board_->ScrollX;
    board_->Top = -board_->ScrollY;
}

void TPlatineView::scrollContentsBy(int, int)
{
    if (!board_ || adjusting_)
        return;
    TakeScrollPositions();
    ForgetChanges();
    if (board_->Crosshair)
        board_->Crosshair->Hide();
    viewport()->update();
}

void TPlatineView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    ForgetChanges();
    if (!board_)
        return;
    UpdateRanges();
    TakeScrollPositions();
}

// ---- Painting

void TPlatineView::paintEvent(QPaintEvent* event)
{
    markedAreas_ = 0;
    markedBounds_ = QRect();
    QPainter painter(viewport());
    if (!board_) {
        painter.fillRect(event->rect(), ColorToQColor(ScrollBoxColour));
        return;
    }
    // One piece of the view, each on the painter as it came: the canvas
    // reads the clip to skip objects outside it.
    const auto paint = [&](const QRegion& part) {
        painter.save();
        painter.setClipRegion(part);
        painter.fillRect(part.boundingRect(), ColorToQColor(ScrollBoxColour));
        {
            // A drawing that reaches the main window may take the board away.
            TCanvas canvas(painter);
            Guarded([&] {
                if (board_)
                    Shown().Paint(canvas);
            });
        }
        painter.restore();
    };
    const QRegion asked = event->region();
    // What the board marked as changed may follow in pieces on the screen,
    // the windows answering between them; the rest (an expose) and a
    // picture taken of the view are painted whole at once. A paint with no
    // more objects than its budget paints everything at once; the budget
    // counts objects, not time, so a busy machine paints as an idle one.
    QBackingStore* store = viewport()->backingStore();
    const bool onScreen =
        store && painter.paintEngine() && painter.paintEngine()->paintDevice() == store->paintDevice();
    if (!onScreen) {
        paint(asked);
        return;
    }
    QRegion rest = asked & changed_;
    std::size_t drawn = 0;
    if (const QRegion now = asked - rest; !now.isEmpty()) {
        paint(now);
        drawn += board_ ? board_->DrawnObjects() : 0;
    }
    const QRect bounds = rest.boundingRect();
    const int height = std::max(1, (viewport()->height() + PiecesPerView - 1) / PiecesPerView);
    bool painted = false;
    for (int top = bounds.top(); top <= bounds.bottom(); top += height) {
        if (painted && drawn >= ObjectsPerPaint)
            break;
        QRegion piece = rest & QRect(bounds.left(), top, bounds.width(), height);
        if (piece.isEmpty())
            continue;
        // Where the first piece shows the rest holds few objects, the rest
        // goes at once: each piece walks the whole board.
        const auto whole = static_cast<std::size_t>(bounds.bottom() + 1 - bounds.top());
        const auto done = static_cast<std::size_t>(top - bounds.top());
        if (painted && drawn * whole <= ObjectsPerPaint * done)
            piece = rest;
        paint(piece);
        drawn += board_ ? board_->DrawnObjects() : 0;
        rest -= piece;
        painted = true;
    }
    changed_ -= asked - rest;
    if (!rest.isEmpty())
        nextPiece_.start();
}

void TPlatineView::ForgetChanges()
{
    // The view shows another mapping or board: nothing of what it showed
    // stands for the board now, so the next paint is whole.
    changed_ = QRegion();
    nextPiece_.stop();
}

// ---- Mouse

bool TPlatineView::viewportEvent(QEvent* event)
{
    // The crosshair and the line of a wire being drawn go when the mouse
    // leaves the board (the next move over it shows the line again); a
    // pointer that left without a button held scrolls nothing.
    if (event->type() == QEvent::Leave && board_) {
        Shown().HideHint();
        if (board_->Crosshair)
            board_->Crosshair->Hide();
        if (board_->Templine)
            board_->Templine->Hide();
        board_->AutoScrollDir = 0;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

TPoint TPlatineView::ControlPoint(const QMouseEvent& event)
{
    QPoint global = event.globalPosition().toPoint();
    QPoint p = event.position().toPoint();
    if (HoldsPointer()) {
        const TPoint held = KeepCursorInside(TPoint{global.x(), global.y()});
        if (held != TPoint{global.x(), global.y()}) {
            global = QPoint(held.X, held.Y);
            p = viewport()->mapFromGlobal(global);
        }
    }
    lastGlobalPos_ = global;
    haveGlobalPos_ = true;
    return {p.x() + board_->ScrollX, p.y() + board_->ScrollY};
}

bool TPlatineView::FromPressElsewhere(const QMouseEvent& event, Qt::MouseButtons buttons) const
{
    // A button that went down elsewhere (the palette's pick, which hangs a
    // component at the pointer): over the board its move and release act as
    // they would after a press here; anywhere else they are not the board's,
    // and neither hold the pointer at the board's edge nor put anything down.
    return (buttons & ~pressed_) && !viewport()->rect().contains(event.position().toPoint());
}

bool TPlatineView::ScrollBoxPoint(TPoint p) const
{
    return locked_ || p.X >= board_->Width || p.Y >= board_->Height;
}

void TPlatineView::mousePressEvent(QMouseEvent* event)
{
    const auto button = ButtonOf(event->button());
    if (!board_ || !button)
        return;
    pressed_ |= event->button();
    const TPoint p = ControlPoint(*event);
    const Byte shift = ShiftStateOfEvent(*event);
    if (scrollBoxGrab_ || ScrollBoxPoint(p)) {
        scrollBoxGrab_ = true;
        if (ScrollBoxMouse.Down)
            Guarded([&] { ScrollBoxMouse.Down(*button, shift, TPoint{p.X - board_->ScrollX, p.Y - board_->ScrollY}); });
        return;
    }
    Guarded([&] { Shown().MouseDown(*button, shift, p.X, p.Y); });
}

void TPlatineView::mouseReleaseEvent(QMouseEvent* event)
{
    const auto button = ButtonOf(event->button());
    if (!board_ || !button)
        return;
    if (FromPressElsewhere(*event, event->button()))
        return;
    pressed_ &= ~event->button();
    const TPoint p = ControlPoint(*event);
    const Byte shift = ShiftStateOfEvent(*event);
    if (scrollBoxGrab_) {
        // The press went to the scroll box: so does everything up to the last release.
        scrollBoxGrab_ = event->buttons() != Qt::NoButton;
        if (ScrollBoxMouse.Up)
            Guarded([&] { ScrollBoxMouse.Up(*button, shift, TPoint{p.X - board_->ScrollX, p.Y - board_->ScrollY}); });
        return;
    }
    Guarded([&] { Shown().MouseUp(*button, shift, p.X, p.Y); });
}

void TPlatineView::mouseMoveEvent(QMouseEvent* event)
{
    if (!board_ || FromPressElsewhere(*event, event->buttons()))
        return;
    const TPoint p = ControlPoint(*event);
    const Byte shift = ShiftStateOfEvent(*event);
    const bool boardHasPress = event->buttons() != Qt::NoButton && !scrollBoxGrab_;
    if (scrollBoxGrab_ || (!boardHasPress && ScrollBoxPoint(p))) {
        if (ScrollBoxMouse.Move)
            Guarded([&] { ScrollBoxMouse.Move(shift, TPoint{p.X - board_->ScrollX, p.Y - board_->ScrollY}); });
        return;
    }
    Guarded([&] { Shown().MouseMove(shift, p.X, p.Y); });
}

void TPlatineView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click: the double click first, then the
    // press, which the board ignores when the double click opened a dialog.
    if (board_ && event->button() == Qt::LeftButton && !scrollBoxGrab_ && !ScrollBoxPoint(ControlPoint(*event)))
        Guarded([&] { Shown().DblClick(); });
    mousePressEvent(event);
}

void TPlatineView::wheelEvent(QWheelEvent* event)
{
    event->accept();
    // Only the zoom and select modes zoom by wheel.
    if (!board_ || board_->Mode > TBoardMode::Select || event->angleDelta().y() == 0)
        return;
    lastGlobalPos_ = event->globalPosition().toPoint();
    haveGlobalPos_ = true;
    Guarded([&] { Shown().WheelZoom(event->angleDelta().y() > 0); });
}
