// What the tests against misbehaving peers check around a device's steps:
// the resident size of the process (VmRSS) and a deadline that ends a test
// whose step never returns, with a message, instead of leaving it hanging.
// The deadline is no time measurement: it is far beyond any step's own wait.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
extern "C" void __sanitizer_purge_allocator();
#endif

// The resident size of this process in bytes (0 when /proc cannot tell).
inline long long ResidentBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    // The runtime keeps freed blocks in its quarantine, resident: without
    // them the size is what the program still holds.
    __sanitizer_purge_allocator();
#endif
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atoll(line.c_str() + 6) * 1024;
    return 0;
}

// Aborts the test program when it is not left within seconds; its thread is
// joined when it is left in time.
class TStepDeadline {
public:
    TStepDeadline(const char* what, int seconds) : what_(what), thread_([this, seconds] { Watch(seconds); }) {}
    ~TStepDeadline()
    {
        {
            std::lock_guard lock(mutex_);
            left_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    TStepDeadline(const TStepDeadline&) = delete;
    TStepDeadline& operator=(const TStepDeadline&) = delete;

private:
    void Watch(int seconds)
    {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, std::chrono::seconds(seconds), [this] { return left_; })) {
            std::fprintf(stderr, "%s: the step did not return within %d s\n", what_.c_str(), seconds);
            std::fflush(stderr);
            std::abort();
        }
    }

    std::string what_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool left_ = false;
    std::thread thread_;   // last: starts when the rest is ready
};

// The growth of the resident size allowed while a device meets a
// misbehaving peer: far above what bounded queues keep, far below what an
// unbounded one collects from a flood.
constexpr long long ResidentGrowthLimit = 24LL * 1024 * 1024;
