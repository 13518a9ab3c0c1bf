// Repaints of elements that the simulation step changes, gathered and done
// together at the display's pace: a step that switches an LED only notes
// it, so a fast loop running millions of steps a second paints the panel a
// few dozen times a second instead of at every pass of the message loop.
#pragma once

#include <QRegion>
#include <QWidget>

// The pace of the gathered repaints.
inline constexpr int DisplayIntervalMs = 40;

// Asks for a repaint of the widget at the next display tick. pending is the
// widget's own flag (a member, so it dies with the widget): set while the
// repaint waits, so asking again costs one test.
void RequestDisplayRepaint(QWidget* widget, bool& pending);
// The same for a part of the widget: area is added to region (the widget's
// own member, like pending), and the display tick repaints only the region
// gathered meanwhile, then empties it.
void RequestDisplayRepaint(QWidget* widget, bool& pending, QRegion& region, const QRect& area);
// Whether some of the widget lies within what its window shows (each
// parent clips its children, a scroll area's viewport included). Qt keeps
// every widget asking for a paint in one list and works through the
// siblings of each, also of those out of sight: with thousands of elements
// that grows with the square of the panel. One out of sight need not ask,
// as scrolling it into sight paints it.
bool InSight(const QWidget* widget);
// Every waiting repaint now (tests, and before a picture of the panel is taken).
void FlushDisplayRepaints();
