#include "support/AllocationCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

thread_local bool Counting = false;
thread_local long Allocations = 0;
std::atomic<bool> CountingAll{false};
std::atomic<long> AllAllocations{0};

void CountAll()
{
    if (CountingAll.load(std::memory_order_relaxed))
        AllAllocations.fetch_add(1, std::memory_order_relaxed);
}

// Every thread's count is taken where the C library allocates (the
// resolver's and the system libraries' allocations count too); under a
// sanitizer, which owns malloc, where operator new allocates.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool CountedByMalloc = false;
#else
constexpr bool CountedByMalloc = true;
#endif

void Count()
{
    if (Counting)
        ++Allocations;
    if (!CountedByMalloc)
        CountAll();
}

// Stops counting also when work throws.
template <class Flag>
struct TCountingScope {
    Flag& On;
    explicit TCountingScope(Flag& on) : On(on) { On = true; }
    ~TCountingScope() { On = false; }
};

} // namespace

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);

void* malloc(std::size_t size)
{
    CountAll();
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size)
{
    CountAll();
    return __libc_calloc(count, size);
}

void* realloc(void* p, std::size_t size)
{
    CountAll();
    return __libc_realloc(p, size);
}
}
#endif

void* operator new(std::size_t size)
{
    Count();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// The non-throwing form too (std::stable_sort's buffer): otherwise the
// library's would allocate what the delete below frees.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    Count();
    return std::malloc(size ? size : 1);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

long AllocationsDuring(const std::function<void()>& work)
{
    Allocations = 0;
    {
        const TCountingScope scope(Counting);
        work();
    }
    return Allocations;
}

long AllocationsOnEveryThreadDuring(const std::function<void()>& work)
{
    AllAllocations = 0;
    {
        const TCountingScope scope(CountingAll);
        work();
    }
    return AllAllocations;
}
