// A first-in first-out queue that a worker thread fills and the simulation
// step empties: each side holds the lock only to put in or take out one item,
// so the step never waits on the worker's work.
#pragma once

#include <deque>
#include <mutex>
#include <utility>

template <class T>
class THandOffQueue {
public:
    void Push(T item)
    {
        std::lock_guard guard(lock_);
        items_.push_back(std::move(item));
    }
    // The oldest item; false when there is none.
    bool Pop(T& item)
    {
        std::lock_guard guard(lock_);
        if (items_.empty())
            return false;
        item = std::move(items_.front());
        items_.pop_front();
        return true;
    }
    bool Empty() const
    {
        std::lock_guard guard(lock_);
        return items_.empty();
    }
    std::size_t Size() const
    {
        std::lock_guard guard(lock_);
        return items_.size();
    }
    void Clear()
    {
        std::lock_guard guard(lock_);
        items_.clear();
    }

private:
    mutable std::mutex lock_;
    std::deque<T> items_;
};
