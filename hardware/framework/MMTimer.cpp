#include "hardware/framework/MMTimer.h"

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// One running timer: a thread that calls the handler every interval on the
// steady clock. What the thread uses after a handler returned lives in the
// shared state, so a handler may stop, restart or free its own timer.
class TMMTimer::TTimerThread {
public:
    TTimerThread() : state_(std::make_shared<TState>()) {}

    // Apart from the constructor: a handler that stops its timer at the
    // first tick must find this object in the timer already.
    void Start(TMMTimer& owner, Cardinal interval, std::function<void(TMMTimer&)> handler)
    {
        // Under the lock the thread takes first, so it sees thread_ set.
        std::lock_guard guard(state_->Lock);
        thread_ = std::thread(Run, state_, std::ref(owner), interval, std::move(handler));
    }

    // A timer freed by its own handler cannot wait for itself: its thread
    // ends on its own once the handler returned.
    ~TTimerThread()
    {
        Stop();
        if (thread_.joinable())
            thread_.detach();
    }

    // No handler starts after this. From another thread it also waits for a
    // running handler and joins; from the handler itself it cannot.
    void Stop()
    {
        {
            std::lock_guard guard(state_->Lock);
            state_->Stopped = true;
        }
        state_->Wake.notify_all();
        if (!OnOwnThread() && thread_.joinable())
            thread_.join();
    }

    bool Stopped() const { return state_->Stopped; }
    bool OnOwnThread() const { return thread_.get_id() == std::this_thread::get_id(); }

private:
    struct TState {
        std::mutex Lock;
        std::condition_variable Wake;
        std::atomic<bool> Stopped{false};
    };

    static void Run(std::shared_ptr<TState> state, TMMTimer& owner, Cardinal interval,
                    std::function<void(TMMTimer&)> handler)
    {
        std::unique_lock lock(state->Lock);
        using Clock = std::chrono::steady_clock;
        const Clock::duration period = std::chrono::milliseconds(interval);
        Clock::time_point next = Clock::now() + period;
        while (!state->Wake.wait_until(lock, next, [&] { return state->Stopped.load(); })) {
            lock.unlock();
            // No exception leaves the thread; the handler reports its own.
            try {
                if (handler)
                    handler(owner);
            } catch (const std::exception& error) {
                qCritical("Multimedia timer: %s", error.what());
            } catch (...) {
                qCritical("Multimedia timer: unknown exception");
            }
            lock.lock();
            // A late tick is not made up for: the pace stays the interval.
            next += period;
            const Clock::time_point now = Clock::now();
            if (next <= now)
                next = now + period;
        }
    }

    std::shared_ptr<TState> state_;
    std::thread thread_;
};

TMMTimer::TMMTimer() = default;

TMMTimer::~TMMTimer() = default;

void TMMTimer::SetEnabled(bool on)
{
    // Set before the thread starts: its handler may switch it off again.
    enabled_ = on;
    if (!on) {
        StopTimer();
        return;
    }
    try {
        StartTimer();
    } catch (...) {
        enabled_ = false;
        throw;
    }
}

void TMMTimer::SetInterval(Cardinal ms)
{
    interval_ = ms;
    if (enabled_)
        SetEnabled(true);
}

void TMMTimer::SetResolution(Cardinal ms)
{
    resolution_ = ms;
    if (enabled_)
        SetEnabled(true);
}

void TMMTimer::StartTimer()
{
    StopTimer();
    const bool intervalValid = interval_ >= MinInterval && interval_ <= MaxInterval;
    const bool resolutionValid = resolution_ == 0 || (resolution_ >= MinInterval && resolution_ <= MaxInterval);
    if (!intervalValid || !resolutionValid)
        throw EMMTimer("Unable to start multimedia timer.");
    thread_ = std::make_unique<TTimerThread>();
    thread_->Start(*this, interval_, OnTimer);
}

void TMMTimer::StopTimer()
{
    if (!thread_)
        return;
    thread_->Stop();
    // Stopped from its own handler, the thread is joined by the next start
    // or the timer's end.
    if (!thread_->OnOwnThread())
        thread_.reset();
}

bool TMMTimer::IsRunning() const
{
    return thread_ && !thread_->Stopped();
}
