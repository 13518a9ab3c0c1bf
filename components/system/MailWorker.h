// The worker thread of one mail sender: messages go out one after the other
// off the main thread, so a slow or silent server never holds the step or the
// window. A message handed over is not lost when its sender ends: the
// destructor waits, under the wait cursor, until every queued message went
// out or failed, but no longer than EndWait; only then it cancels the
// transfer under way (it ends within about a second), drops the messages
// still waiting and joins the thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class TMailWorker {
public:
    using TJob = std::function<void(const std::atomic<bool>& cancel)>;

    explicit TMailWorker(std::chrono::milliseconds endWait) : EndWait(endWait) {}
    ~TMailWorker();
    TMailWorker(const TMailWorker&) = delete;
    TMailWorker& operator=(const TMailWorker&) = delete;

    // Main thread: queues the job (the thread starts with the first).
    void Add(TJob job);
    // Jobs that have run to their end.
    int Finished() const { return finished_.load(); }

    // The longest the end waits for the queue.
    std::chrono::milliseconds EndWait;

private:
    void Run();
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<TJob> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::atomic<bool> cancel_{false};
    std::atomic<int> finished_{0};
    std::thread thread_;
};
