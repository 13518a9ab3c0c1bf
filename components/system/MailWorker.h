// The worker thread of one mail sender: messages go out one after the other
// off the main thread, so a slow or silent server never holds the step or the
// window. The destructor cancels the message under way (the transfer ends
// within about a second), drops the waiting ones and joins the thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class TMailWorker {
public:
    using TJob = std::function<void(const std::atomic<bool>& cancel)>;

    TMailWorker() = default;
    ~TMailWorker();
    TMailWorker(const TMailWorker&) = delete;
    TMailWorker& operator=(const TMailWorker&) = delete;

    // Main thread: queues the job (the thread starts with the first).
    void Add(TJob job);
    // Jobs that have run to their end.
    int Finished() const { return finished_.load(); }

private:
    void Run();
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<TJob> jobs_;
    bool stopping_ = false;
    std::atomic<bool> cancel_{false};
    std::atomic<int> finished_{0};
    std::thread thread_;
};
