// A window timer whose period is measured on the program's clock (the
// injectable one of platform/Clock.h), so a test moves it with a fake clock
// instead of waiting. It runs on the thread that made it (the main thread):
// a short pacing timer looks at the clock and calls the handler once a whole
// period has passed; ticks missed while the thread was busy are not made up.
#pragma once

#include "platform/SysTypes.h"

#include <QTimer>

#include <functional>

class TClockTimer {
public:
    TClockTimer(Cardinal intervalMs, std::function<void()> onTimer);
    TClockTimer(const TClockTimer&) = delete;
    TClockTimer& operator=(const TClockTimer&) = delete;

    bool Enabled() const { return pace_.isActive(); }
    Cardinal Interval() const { return interval_; }
    // Enabling starts a whole period from now.
    void SetEnabled(bool on);
    // A running timer starts its period anew.
    void SetInterval(Cardinal ms);

private:
    void Pace();

    Cardinal interval_;
    Cardinal mark_ = 0;   // tick count at the start of the period
    std::function<void()> onTimer_;
    QTimer pace_;
};
