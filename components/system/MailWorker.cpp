#include "components/system/MailWorker.h"

#include <exception>

TMailWorker::~TMailWorker()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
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
            if (stopping_)
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // A failing message is lost silently, as every mail failure is.
        try {
            job(cancel_);
        } catch (...) {
        }
        ++finished_;
    }
}
