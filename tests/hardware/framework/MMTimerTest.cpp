/*
 * Exercises TMMTimer's starting, stopping and restarting with real threads and real time. The
 * handlers run on the timer's own thread, so tick counts and flags are atomics, and thread ids are
 * collected under a mutex. Tests wait for ticks through WaitFor, while short fixed sleeps after a
 * stop show that no further tick arrives. Parameterised suites cover the range limits, the ways to
 * stop from outside and the actions a handler takes on its own timer.
 */
#include "hardware/framework/MMTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Waits with a generous deadline; false when the condition never came true.
bool WaitFor(const std::function<bool()>& condition)
{
    // The steady clock is used so that a change of the system time can neither shorten nor stretch
    // the wait.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        // Checked only after the condition failed, so a condition that is already true succeeds
        // even past the deadline.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(MMTimer, DefaultsAndSettingsWhileDisabled)
{
    TMMTimer timer;
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 100u);
    EXPECT_EQ(timer.Resolution(), 10u);
    std::atomic<int> ticks{0};
    timer.OnTimer = [&](TMMTimer&) { ++ticks; };
    timer.SetInterval(1);
    timer.SetResolution(0);
    EXPECT_EQ(timer.Interval(), 1u);
    EXPECT_EQ(timer.Resolution(), 0u);
    EXPECT_FALSE(timer.IsRunning());
    // Twenty times the 1 ms interval: a timer started by the setters alone would have ticked by
    // now.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(ticks, 0);
}

TEST(MMTimer, TicksOnItsOwnThreadWithItselfAsSender)
{
    TMMTimer timer;
    timer.SetInterval(2);
    std::mutex lock;
    std::set<std::thread::id> threads;
    std::atomic<int> ticks{0};
    std::atomic<bool> senderRight{true};
    timer.OnTimer = [&](TMMTimer& sender) {
        // Once false it stays false, so a single wrong sender among the ticks is enough to fail
        // the test.
        senderRight = senderRight && &sender == &timer;
        std::lock_guard guard(lock);
        threads.insert(std::this_thread::get_id());
        // Counted after the insert, so five ticks seen by the waiting thread mean five ids already
        // recorded.
        ++ticks;
    };
    timer.SetEnabled(true);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_TRUE(timer.IsRunning());
    EXPECT_TRUE(WaitFor([&] { return ticks >= 5; }));
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_TRUE(senderRight);
    std::lock_guard guard(lock);
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());
}

// A second start replaces the first timer: every tick after it comes from
// one thread.
TEST(MMTimer, EnabledTwiceRunsOneTimer)
{
    TMMTimer timer;
    timer.SetInterval(1);
    std::mutex lock;
    // Guarded by the mutex. Ticks before the second start may come from the first thread and would
    // add a second id, so they are ignored until this is set.
    bool recording = false;
    std::set<std::thread::id> threads;
    std::atomic<int> ticks{0};
    timer.OnTimer = [&](TMMTimer&) {
        std::lock_guard guard(lock);
        if (recording) {
            threads.insert(std::this_thread::get_id());
            ++ticks;
        }
    };
    timer.SetEnabled(true);
    timer.SetEnabled(true);
    {
        std::lock_guard guard(lock);
        recording = true;
    }
    // Twenty ticks give a first timer that was left running ample chance to add its own id to the
    // set.
    EXPECT_TRUE(WaitFor([&] { return ticks >= 20; }));
    timer.SetEnabled(false);
    std::lock_guard guard(lock);
    EXPECT_EQ(threads.size(), 1u);
}

TEST(MMTimer, NewIntervalRestartsARunningTimer)
{
    TMMTimer timer;
    std::atomic<int> ticks{0};
    timer.OnTimer = [&](TMMTimer&) { ++ticks; };
    // 100 s is ten times the deadline of WaitFor, so the three ticks below can only come from the
    // new 1 ms interval.
    timer.SetInterval(100000);
    timer.SetEnabled(true);
    timer.SetInterval(1);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_TRUE(WaitFor([&] { return ticks >= 3; }));
}

struct TRangeCase {
    const char* Name;
    Cardinal Interval;
    Cardinal Resolution;
    bool Starts;
};

class MMTimerRange : public ::testing::TestWithParam<TRangeCase> {};

TEST_P(MMTimerRange, OutOfRangeRaisesAndLeavesTheTimerStopped)
{
    const TRangeCase& c = GetParam();
    TMMTimer timer;
    // The setters accept any value while the timer is disabled; the range is checked when it is
    // enabled.
    timer.SetInterval(c.Interval);
    timer.SetResolution(c.Resolution);
    if (c.Starts) {
        timer.SetEnabled(true);
        EXPECT_TRUE(timer.IsRunning());
        return;
    }
    try {
        timer.SetEnabled(true);
        // FAIL returns from the test, so the checks after the try block are reached only through
        // the catch.
        FAIL() << "no error";
    } catch (const EMMTimer& error) {
        EXPECT_STREQ(error.what(), "Unable to start multimedia timer.");
    }
    EXPECT_FALSE(timer.Enabled());
    EXPECT_FALSE(timer.IsRunning());
}

// Each upper bound is tried one above MaxInterval, which also limits the resolution. The last case
// pairs the lowest interval with the highest resolution and must start.
INSTANTIATE_TEST_SUITE_P(
    Cases, MMTimerRange,
    ::testing::Values(TRangeCase{"IntervalZero", 0, 10, false},
                      TRangeCase{"IntervalAboveMax", TMMTimer::MaxInterval + 1, 10, false},
                      TRangeCase{"ResolutionAboveMax", 100, TMMTimer::MaxInterval + 1, false},
                      TRangeCase{"ResolutionZero", 100, 0, true},
                      TRangeCase{"Limits", TMMTimer::MinInterval, TMMTimer::MaxInterval, true}),
    [](const auto& info) { return std::string(info.param.Name); });

// A running timer that turns invalid stops: Enabled tells the truth.
TEST(MMTimer, InvalidIntervalWhileRunningStopsIt)
{
    TMMTimer timer;
    timer.SetEnabled(true);
    // The setter itself throws, because a new interval is applied to a running timer at once.
    EXPECT_THROW(timer.SetInterval(0), EMMTimer);
    EXPECT_FALSE(timer.Enabled());
    EXPECT_FALSE(timer.IsRunning());
}

// Stopping waits for the handler that runs at that moment; none starts after.
class MMTimerStop : public ::testing::TestWithParam<const char*> {};

TEST_P(MMTimerStop, WaitsForARunningHandlerAndNoneRunsAfter)
{
    const std::string how = GetParam();
    auto timer = std::make_unique<TMMTimer>();
    timer->SetInterval(1);
    std::atomic<bool> entered{false};
    std::atomic<bool> inside{false};
    std::atomic<int> afterStop{0};
    std::atomic<bool> stopped{false};
    timer->OnTimer = [&](TMMTimer&) {
        if (stopped)
            ++afterStop;
        inside = true;
        entered = true;
        // Long enough for the stop to fall into this run; a stop that did not wait would find
        // inside still true.
        std::this_thread::sleep_for(50ms);
        inside = false;
    };
    timer->SetEnabled(true);
    ASSERT_TRUE(WaitFor([&] { return entered.load(); }));
    ASSERT_TRUE(WaitFor([&] { return inside.load(); }));
    // The value "Destroy" takes the last branch, where the destructor has to wait for the handler
    // too.
    if (how == "StopTimer")
        timer->StopTimer();
    else if (how == "Disable")
        timer->SetEnabled(false);
    else
        timer.reset();
    // Set only once the stop has returned, so afterStop counts just those handlers that begin
    // later.
    stopped = true;
    EXPECT_FALSE(inside);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(afterStop, 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, MMTimerStop, ::testing::Values("StopTimer", "Disable", "Destroy"),
                         [](const auto& info) { return std::string(info.param); });

// The handler stops or restarts its own timer: no self-join, no deadlock;
// the next start or the timer's end joins the stopped thread.
class MMTimerFromHandler : public ::testing::TestWithParam<const char*> {};

TEST_P(MMTimerFromHandler, ActsOnItsOwnTimer)
{
    const std::string how = GetParam();
    TMMTimer timer;
    timer.SetInterval(1);
    std::atomic<int> ticks{0};
    timer.OnTimer = [&](TMMTimer& sender) {
        // Only the first tick acts. Later ticks merely count, so the timer started again further
        // down is not stopped a second time.
        if (++ticks != 1)
            return;
        if (how == "StopTimer")
            sender.StopTimer();
        else if (how == "Disable")
            sender.SetEnabled(false);
        else
            sender.SetInterval(2);
    };
    timer.SetEnabled(true);
    if (how == "Restart") {
        EXPECT_TRUE(WaitFor([&] { return ticks >= 3; }));
        EXPECT_TRUE(timer.IsRunning());
        EXPECT_EQ(timer.Interval(), 2u);
        return;
    }
    // Polled, because the timer is stopped on its own thread at a moment this thread cannot know.
    EXPECT_TRUE(WaitFor([&] { return !timer.IsRunning(); }));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(ticks, 1);
    // Started again from the main thread: the stopped thread is joined first.
    timer.SetEnabled(true);
    // The count goes on from 1, so two ticks of the second run are enough.
    EXPECT_TRUE(WaitFor([&] { return ticks >= 3; }));
}

INSTANTIATE_TEST_SUITE_P(Ways, MMTimerFromHandler, ::testing::Values("StopTimer", "Disable", "Restart"),
                         [](const auto& info) { return std::string(info.param); });

// A handler that frees its own timer: the thread ends without touching it.
TEST(MMTimer, HandlerMayFreeItsTimer)
{
    auto* timer = new TMMTimer;
    timer->SetInterval(1);
    std::atomic<int> ticks{0};
    // Captures only the counter, which outlives the timer; the timer is reached through sender.
    timer->OnTimer = [&ticks](TMMTimer& sender) {
        ++ticks;
        // Must stay the last statement, as sender no longer exists after it.
        delete &sender;
    };
    timer->SetEnabled(true);
    EXPECT_TRUE(WaitFor([&] { return ticks >= 1; }));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(ticks, 1);
}

} // namespace
