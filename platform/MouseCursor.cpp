/*
 * Moves the pointer and holds one confining rectangle for the whole process, which takes effect
 * only when KeepCursorInside is called.
 */
#include "platform/MouseCursor.h"

#include <QApplication>
#include <QCursor>

#include <algorithm>

namespace {

std::optional<TRect> CursorClip;

} // namespace

void SetCursorPos(TPoint screenPoint)
{
    QCursor::setPos(screenPoint.X, screenPoint.Y);
}

void ClipCursor(std::optional<TRect> screenRect)
{
    CursorClip = screenRect;
}

std::optional<TRect> GetClipCursor()
{
    return CursorClip;
}

TPoint KeepCursorInside(TPoint screenPoint)
{
    // std::clamp needs a low bound not above the high one, which an empty rectangle breaks.
    if (!CursorClip || CursorClip->IsEmpty())
        return screenPoint;
    // Right and Bottom lie outside the rectangle: with Left 10 and Right 20, an X of 25 becomes
    // 19.
    const TPoint held{std::clamp(screenPoint.X, CursorClip->Left, CursorClip->Right - 1),
                      std::clamp(screenPoint.Y, CursorClip->Top, CursorClip->Bottom - 1)};
    if (held != screenPoint)
        SetCursorPos(held);
    return held;
}

TWaitCursor::TWaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TWaitCursor::~TWaitCursor()
{
    QApplication::restoreOverrideCursor();
}
