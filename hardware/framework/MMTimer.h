// A periodic timer whose handler runs on a thread of its own, for work that
// must keep its pace whatever the simulation step does (gathering serial
// frames). The handler must guard what it shares with the main thread.
#pragma once

#include "platform/SysTypes.h"

#include <functional>
#include <memory>
#include <stdexcept>

class EMMTimer : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TMMTimer {
public:
    // The range the platform's timer takes, in ms.
    static constexpr Cardinal MinInterval = 1;
    static constexpr Cardinal MaxInterval = 1000000;

    TMMTimer();
    // Stops the timer; a handler running at that moment has returned first.
    ~TMMTimer();
    TMMTimer(const TMMTimer&) = delete;
    TMMTimer& operator=(const TMMTimer&) = delete;

    bool Enabled() const { return enabled_; }
    Cardinal Interval() const { return interval_; }
    Cardinal Resolution() const { return resolution_; }
    // true starts the timer, false stops it.
    void SetEnabled(bool on);
    // Stored; a running timer restarts with it.
    void SetInterval(Cardinal ms);
    void SetResolution(Cardinal ms);

    // Called on the timer's thread; taken when the timer starts.
    std::function<void(TMMTimer& sender)> OnTimer;

    // Stops a running timer, then starts one; an interval or resolution out
    // of the platform's range raises "Unable to start multimedia timer.".
    void StartTimer();
    // When a timer runs: stops it; a handler running at that moment (on
    // another thread) has returned when this returns.
    void StopTimer();
    // A timer thread is running.
    bool IsRunning() const;

private:
    class TTimerThread;
    bool enabled_ = false;
    Cardinal interval_ = 100;
    Cardinal resolution_ = 10;
    std::unique_ptr<TTimerThread> thread_;
};
