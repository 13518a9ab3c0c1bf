/*
 * Runs queued jobs one by one on a thread, and lets the destructor give them a limited time to
 * finish. Add queues a job and wakes Run; idle_ tells the destructor after each job to look again.
 * mutex_ guards jobs_, busy_ and stopping_.
 */
#include "components/system/MailWorker.h"

#include "platform/MouseCursor.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <exception>
#include <optional>

TMailWorker::~TMailWorker()
{
    {
        std::unique_lock lock(mutex_);
        stopping_ = true;
        if (busy_ || !jobs_.empty()) {
            // The program seems to hang meanwhile: say that it works.
            std::optional<TWaitCursor> wait;
            if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
                wait.emplace();
            idle_.wait_for(lock, EndWait, [this] { return !busy_ && jobs_.empty(); });
        }
        // Run returns only on an empty queue, so jobs left here would still be started.
        jobs_.clear();
    }
    cancel_ = true;
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void TMailWorker::Add(TJob job)
{
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    if (!thread_.joinable())
        thread_ = std::thread([this] { Run(); });
    wake_.notify_one();
}

void TMailWorker::Run()
{
    for (;;) {
        TJob job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty())
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            // Set under the lock that covers the pop, so the destructor cannot take a job just
            // fetched for an idle worker.
            busy_ = true;
        }
        // A job tells its own failure; nothing may end the thread.
        try {
            job(cancel_);
        } catch (...) {
        }
        ++finished_;
        {
            std::lock_guard lock(mutex_);
            busy_ = false;
        }
        idle_.notify_all();
    }
}
