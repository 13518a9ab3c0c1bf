#include "support/AllocationCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' runtimes have it; GCC ships no header that declares it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*onAllocation)(const volatile void*, std::size_t), void (*onFree)(const volatile void*));
#endif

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

void Count()
{
    if (Counting)
        ++Allocations;
}

// Stops counting also when work throws.
template <class Flag>
struct TCountingScope {
    Flag& On;
    explicit TCountingScope(Flag& on) : On(on) { On = true; }
    ~TCountingScope() { On = false; }
};

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// A sanitizer owns malloc and operator new, and calls this for every
// allocation of either on every thread. Replacing operator new here instead
// would put a frame of ours between Qt and the allocator, where the thread
// checker's suppressions of Qt's own hand-overs no longer see Qt's caller.
void OnAllocation(const volatile void*, std::size_t)
{
    Count();
    CountAll();
}

void OnFree(const volatile void*) {}

const int HooksInstalled = __sanitizer_install_malloc_and_free_hooks(OnAllocation, OnFree);
#endif

} // namespace

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Every thread's count is taken where the C library allocates (the
// resolver's and the system libraries' allocations count too), this
// thread's where operator new allocates.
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
#endif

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
