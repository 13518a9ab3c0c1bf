/*
 * Gathers repaint requests in one list and serves them together from a single-shot timer. A widget
 * enters the list while its flag is clear, and the flush clears that flag, so its next request
 * queues it again. A region stays with its widget and is emptied by the flush.
 */
#include "panel/framework/DisplayThrottle.h"

#include <QPointer>
#include <QTimer>

#include <utility>
#include <vector>

namespace {

struct TPending {
    QPointer<QWidget> Widget;
    bool* Flag;
    QRegion* Region;   // nullptr: the whole widget
};

std::vector<TPending> Pending;
bool Scheduled = false;

void Schedule(QWidget* widget, bool& pending, QRegion* region)
{
    pending = true;
    Pending.push_back({widget, &pending, region});
    if (!Scheduled) {
        Scheduled = true;
        QTimer::singleShot(DisplayIntervalMs, [] { FlushDisplayRepaints(); });
    }
}

} // namespace

void RequestDisplayRepaint(QWidget* widget, bool& pending)
{
    if (!pending)
        Schedule(widget, pending, nullptr);
}

void RequestDisplayRepaint(QWidget* widget, bool& pending, QRegion& region, const QRect& area)
{
    region += area;
    if (!pending)
        Schedule(widget, pending, &region);
}

bool InSight(const QWidget* widget)
{
    QRect area = widget->rect();
    for (const QWidget* w = widget; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        // Moves the rectangle into the parent's coordinates and clips it: a child at x 120 in a
        // parent 100 wide leaves nothing.
        area = area.translated(w->pos()) & w->parentWidget()->rect();
        if (area.isEmpty())
            return false;
    }
    return true;
}

void FlushDisplayRepaints()
{
    Scheduled = false;
    // Taken out first, so a request arriving during the loop lands in the new list and starts a
    // timer.
    std::vector<TPending> due = std::move(Pending);
    Pending.clear();
    // A widget gone meanwhile took its flag with it.
    for (const TPending& p : due)
        if (p.Widget) {
            *p.Flag = false;
            if (!InSight(p.Widget)) {
                if (p.Region)
                    *p.Region = QRegion();
            } else if (p.Region) {
                p.Widget->update(*p.Region);
                *p.Region = QRegion();
            } else {
                p.Widget->update();
            }
        }
}
