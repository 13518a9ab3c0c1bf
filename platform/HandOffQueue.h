// The two ways a worker thread hands values to the simulation step. A
// first-in first-out queue that the worker fills and the step empties, and a
// cell that holds the latest value only. Each side holds the lock only to put
// in or take out one value, so the step never waits on the worker's work.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <type_traits>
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

// A value a std::atomic holds without a lock.
template <class T, class = void>
struct THandOffAtomic : std::false_type {};
template <class T>
struct THandOffAtomic<T, std::enable_if_t<std::is_trivially_copyable_v<T>>>
    : std::bool_constant<std::atomic<T>::is_always_lock_free> {};

// The latest value a worker hands over: a new one replaces the one before.
// Every put moves the cell's version, so each reader learns from the version
// it saw last whether the value changed, without a lock while it did not. A
// value that fits a lock-free atomic is handed without any lock (the step may
// read it every step); any other under a mutex.
template <class T, bool = THandOffAtomic<T>::value>
class THandOffCell {
public:
    void Put(T value)
    {
        std::lock_guard guard(lock_);
        value_ = std::move(value);
        version_.fetch_add(1, std::memory_order_release);
    }
    T Get() const
    {
        std::lock_guard guard(lock_);
        return value_;
    }
    // The value when it was put after the version `seen`, which then becomes
    // the value's version; false, and nothing else, otherwise.
    bool TakeChanged(T& value, unsigned& seen) const
    {
        if (version_.load(std::memory_order_acquire) == seen)
            return false;
        std::lock_guard guard(lock_);
        value = value_;
        seen = version_.load(std::memory_order_relaxed);
        return true;
    }
    unsigned Version() const { return version_.load(std::memory_order_acquire); }

private:
    mutable std::mutex lock_;
    T value_{};
    std::atomic<unsigned> version_{0};
};

template <class T>
class THandOffCell<T, true> {
public:
    void Put(T value)
    {
        value_.store(value, std::memory_order_release);
        version_.fetch_add(1, std::memory_order_release);
    }
    T Get() const { return value_.load(std::memory_order_acquire); }
    // A put that meets the take may be reported once more with its value.
    bool TakeChanged(T& value, unsigned& seen) const
    {
        const unsigned version = version_.load(std::memory_order_acquire);
        if (version == seen)
            return false;
        value = value_.load(std::memory_order_acquire);
        seen = version;
        return true;
    }
    unsigned Version() const { return version_.load(std::memory_order_acquire); }

private:
    std::atomic<T> value_{};
    std::atomic<unsigned> version_{0};
};
