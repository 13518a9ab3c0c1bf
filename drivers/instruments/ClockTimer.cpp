/*
 * Compares the clock with a start mark at each beat of a QTimer and calls the handler once the
 * interval is up. SetEnabled sets the mark; Pace renews it.
 */
#include "drivers/instruments/ClockTimer.h"

#include "platform/Clock.h"

#include <QtGlobal>

#include <algorithm>
#include <exception>

namespace {

// A tenth of the period, within 5 .. 100 ms: close enough to the period's
// end, few wake-ups.
int PaceOf(Cardinal interval)
{
    // 250 ms gives a beat of 25 ms; 20 ms is raised from 2 to 5.
    return static_cast<int>(std::clamp<Cardinal>(interval / 10, 5, 100));
}

} // namespace

TClockTimer::TClockTimer(Cardinal intervalMs, std::function<void()> onTimer)
    : interval_(intervalMs), onTimer_(std::move(onTimer))
{
    pace_.setTimerType(Qt::PreciseTimer);
    pace_.setInterval(PaceOf(interval_));
    QObject::connect(&pace_, &QTimer::timeout, &pace_, [this] { Pace(); });
}

void TClockTimer::SetEnabled(bool on)
{
    if (!on) {
        pace_.stop();
        return;
    }
    mark_ = GetTickCount();
    pace_.start();
}

void TClockTimer::SetInterval(Cardinal ms)
{
    interval_ = ms;
    pace_.setInterval(PaceOf(interval_));
    if (Enabled())
        SetEnabled(true);
}

void TClockTimer::Pace()
{
    const Cardinal now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps past zero.
    if (now - mark_ < interval_)
        return;
    // Set before the call, so a handler that restarts the timer keeps its own mark.
    mark_ = now;
    // No exception leaves through the event loop.
    try {
        if (onTimer_)
            onTimer_();
    } catch (const std::exception& error) {
        qCritical("Instrument timer: %s", error.what());
    } catch (...) {
        qCritical("Instrument timer: unknown exception");
    }
}
