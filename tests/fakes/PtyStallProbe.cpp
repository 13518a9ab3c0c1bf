/*
 * A background thread sends one byte at a time through its own pair and records the slow trips
 * under a lock for StalledBetween to search.
 */
#include "fakes/PtyStallProbe.h"

// thread_ is declared last, so Run starts only after the members it uses exist.
TPtyStallProbe::TPtyStallProbe() : thread_([this] { Run(); }) {}

TPtyStallProbe::~TPtyStallProbe()
{
    stop_ = true;
    thread_.join();
}

bool TPtyStallProbe::StalledBetween(TClock::time_point from, TClock::time_point to) const
{
    const TClock::rep sent = sentAt_.load();
    // A byte still under way has no entry in stalls_ yet, so its age is judged instead.
    if (sent != 0 && TClock::now() - TClock::time_point(TClock::duration(sent)) > StallMs)
        return true;
    std::lock_guard guard(lock_);
    for (const auto& [begin, end] : stalls_)
        if (begin <= to && end >= from)
            return true;
    return false;
}

void TPtyStallProbe::Run()
{
    while (!stop_) {
        const TClock::time_point sent = TClock::now();
        sentAt_ = sent.time_since_epoch().count();
        pair_.Port.Write("x");
        // The time limit lets the loop see stop_ even if the byte never comes.
        pair_.Device.Read(1, 5000);
        const TClock::time_point came = TClock::now();
        sentAt_ = 0;
        if (came - sent > StallMs) {
            std::lock_guard guard(lock_);
            stalls_.emplace_back(sent, came);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
