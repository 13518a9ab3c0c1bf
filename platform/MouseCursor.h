// The system mouse cursor as the editor uses it: moving the pointer to a
// screen position, and confining it to a rectangle while something is dragged,
// drawn or placed. The desktop offers no pointer confinement to an ordinary
// window, so the confinement is kept here as process-wide state: the window
// that holds the mouse meanwhile puts the pointer back inside at each of its
// mouse events (KeepCursorInside), and the board scrolls automatically only
// while it is set. A desktop that lets no program move the pointer (Wayland)
// leaves it free.
#pragma once

#include "platform/SysTypes.h"

#include <optional>

// Screen pixels.
void SetCursorPos(TPoint screenPoint);
// The rectangle the pointer is confined to; std::nullopt releases it.
void ClipCursor(std::optional<TRect> screenRect);
std::optional<TRect> GetClipCursor();
// The screen point held inside the confinement: a point outside it is moved
// to the nearest point inside, and the pointer is put there. Without a
// confinement the point as it is.
TPoint KeepCursorInside(TPoint screenPoint);

// The wait cursor over the whole program for a long operation, restored on
// every way out.
struct TWaitCursor {
    TWaitCursor();
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};
