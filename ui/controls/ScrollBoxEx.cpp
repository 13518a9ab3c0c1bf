/*
 * Keeps a scroll box's content widget, its two bars and its owner in step. Bar signals go through
 * ScrollAction, ThumbMoved and ThumbReleased, which set the bar's value and report a scroll code
 * through OnScroll. Keys pass through event() and keyPressEvent(), where the owner can claim the
 * special ones through OnWantSpecialKey. The scroll range is the size of the content widget, so it
 * changes when UpdateRange is called, not when a child moves.
 */
#include "ui/controls/ScrollBoxEx.h"

#include "platform/AnsiText.h"
#include "platform/VirtualKeys.h"

#include <QKeyEvent>
#include <QScrollBar>

namespace {

bool IsSpecialKey(Word vk)
{
    switch (vk) {
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        return true;
    default:
        return false;
    }
}

Word ScrollCode(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    default: return SB_ENDSCROLL;
    }
}

}   // namespace

// The content widget keeps the size UpdateRange gives it because widgetResizable is off; setWidget
// makes the scroll area its owner.
TScrollBoxEx::TScrollBoxEx(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    auto* content = new QWidget;
    content->setObjectName("Content");
    content->resize(0, 0);
    setWidget(content);
    const struct {
        QScrollBar* Bar;
        bool Horz;
    } bars[] = {{horizontalScrollBar(), true}, {verticalScrollBar(), false}};
    for (const auto& entry : bars) {
        QScrollBar* bar = entry.Bar;
        const bool horz = entry.Horz;
        // bar and horz are captured by value, since the loop's locals are gone when a signal
        // arrives.
        connect(bar, &QScrollBar::actionTriggered, this, [this, bar, horz](int action) { ScrollAction(bar, action, horz); });
        connect(bar, &QScrollBar::sliderMoved, this, [this, bar, horz](int position) { ThumbMoved(bar, position, horz); });
        connect(bar, &QScrollBar::sliderReleased, this, [this, bar, horz] { ThumbReleased(bar, horz); });
    }
}

// The flag and the bars' tracking must change together: without tracking a bar keeps its old value
// during a drag, and ThumbMoved then leaves it alone too.
void TScrollBoxEx::SetSmoothScrolling(bool value)
{
    smoothScrolling_ = value;
    horizontalScrollBar()->setTracking(value);
    verticalScrollBar()->setTracking(value);
}

// The bar has its new slider position but has not moved the content yet:
// move it first, so the owner sees where the scroll ended. Thumb moves are
// reported by ThumbMoved.
void TScrollBoxEx::ScrollAction(QScrollBar* bar, int action, bool horz)
{
    if (action == QAbstractSlider::SliderMove || action == QAbstractSlider::SliderNoAction)
        return;
    bar->setValue(bar->sliderPosition());
    if (OnScroll)
        OnScroll(this, ScrollCode(action), horz);
}

// The owner hears of the drag before the content follows the thumb.
void TScrollBoxEx::ThumbMoved(QScrollBar* bar, int position, bool horz)
{
    if (OnScroll)
        OnScroll(this, SB_THUMBTRACK, horz);
    if (smoothScrolling_)
        bar->setValue(position);
}

// Without smooth scrolling this is where the content catches up with the thumb, so the value is
// set before the two closing reports.
void TScrollBoxEx::ThumbReleased(QScrollBar* bar, bool horz)
{
    bar->setValue(bar->sliderPosition());
    if (OnScroll) {
        OnScroll(this, SB_THUMBPOSITION, horz);
        OnScroll(this, SB_ENDSCROLL, horz);
    }
}

void TScrollBoxEx::UpdateRange()
{
    QRect extent;
    for (QObject* child : Content()->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && w->isVisibleTo(Content()))
            extent |= w->geometry();
    // QRect::right() is left + width - 1, hence the + 1: a child at x = 10 that is 100 wide gives
    // 109 and a content width of 110. With no visible children right() is -1 and the size becomes
    // 0.
    Content()->resize(std::max(extent.right() + 1, 0), std::max(extent.bottom() + 1, 0));
}

Integer TScrollBoxEx::VertRange() const
{
    return Content()->height();
}

bool TScrollBoxEx::WantsSpecialKey(Word charCode)
{
    bool wanted = false;
    if (OnWantSpecialKey)
        OnWantSpecialKey(this, charCode, wanted);
    return wanted;
}

bool TScrollBoxEx::event(QEvent* e)
{
    // Tab normally moves the focus before the key handlers see it.
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        // Shift+Tab arrives as Key_Backtab and is asked about as VK_TAB too. Returning true keeps
        // the base class from moving the focus.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && WantsSpecialKey(VK_TAB)) {
            keyPressEvent(key);
            return true;
        }
    }
    return QScrollArea::event(e);
}

void TScrollBoxEx::keyPressEvent(QKeyEvent* event)
{
    Word vk = VirtualKeyOfEvent(*event);
    // An ignored event travels on to the parent widget. Tab is left out because event() has
    // already asked about it.
    if (IsSpecialKey(vk) && vk != VK_TAB && !WantsSpecialKey(vk)) {
        event->ignore();
        return;
    }
    if (OnKeyDown && vk != 0)
        OnKeyDown(this, vk, ShiftStateOfEvent(*event));
    const AnsiString text = QStringToAnsi(event->text());
    // Keys that produce no text, such as the arrows, stop at OnKeyDown.
    if (OnKeyPress && text.size() == 1) {
        char c = text[0];
        OnKeyPress(this, c);
    }
    event->accept();
}

// Releases are not filtered, so the owner can get OnKeyUp for a special key whose press it
// declined.
void TScrollBoxEx::keyReleaseEvent(QKeyEvent* event)
{
    Word vk = VirtualKeyOfEvent(*event);
    if (OnKeyUp && vk != 0)
        OnKeyUp(this, vk, ShiftStateOfEvent(*event));
    event->accept();
}
