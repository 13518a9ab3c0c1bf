// A watch on this machine's pseudo-terminals. The kernel hands a
// pseudo-terminal's bytes to the other end through a work queue, which a
// loaded machine has held up 0.4 s while a pipe in the same process took
// 3 ms: no serial device's line stalls like that. A pair of the probe's own
// carries a byte every few milliseconds and notes each spell in which one
// took longer than StallMs; a test with a device's short time-out judges
// only the exchanges no such spell touched.
#pragma once

#include "fakes/PtyPair.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class TPtyStallProbe {
public:
    using TClock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds StallMs{50};

    TPtyStallProbe();
    ~TPtyStallProbe();
    TPtyStallProbe(const TPtyStallProbe&) = delete;
    TPtyStallProbe& operator=(const TPtyStallProbe&) = delete;

    // A stall was seen, or is going on, somewhere between from and to.
    bool StalledBetween(TClock::time_point from, TClock::time_point to) const;

private:
    void Run();

    TPtyPair pair_;
    mutable std::mutex lock_;
    std::vector<std::pair<TClock::time_point, TClock::time_point>> stalls_;
    std::atomic<TClock::rep> sentAt_{0};   // a byte on its way since then; 0: none
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
