#include "engine/BoardStorage.h"

#include <array>
#include <mutex>

namespace {

constexpr std::size_t Line = 64;
// Places up to this size come from the blocks: a component's usual few pins,
// a wire piece.
constexpr std::size_t MostPooled = 64 * Line;
constexpr std::size_t BlockBytes = 256 * 1024;

// Under the address sanitizer everything keeps to the general heap, where a
// use after free is found.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool Pooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool Pooled = false;
#else
constexpr bool Pooled = true;
#endif
#else
constexpr bool Pooled = true;
#endif

struct TFree {
    TFree* Next;
};

struct TPool {
    std::mutex Lock;
    std::array<TFree*, MostPooled / Line + 1> FreeLists{};
    std::byte* Next = nullptr;    // the unused rest of the current block
    std::byte* End = nullptr;
};

// Never destroyed: places of objects freed at exit still return here.
TPool& Pool(BoardStorage::TUse use)
{
    static std::array<TPool, 2>* pools = new std::array<TPool, 2>;
    return (*pools)[use == BoardStorage::TUse::PinLists ? 0 : 1];
}

// Cache lines of a place of this size.
std::size_t Lines(std::size_t bytes)
{
    return (bytes + Line - 1) / Line;
}

bool IsPooled(std::size_t bytes, std::size_t alignment)
{
    return Pooled && bytes > 0 && bytes <= MostPooled && alignment <= Line;
}

} // namespace

void* BoardStorage::Allocate(std::size_t bytes, std::size_t alignment, TUse use)
{
    if (!IsPooled(bytes, alignment))
        return ::operator new(bytes, std::align_val_t(alignment < Line ? Line : alignment));
    TPool& pool = Pool(use);
    const std::lock_guard<std::mutex> guard(pool.Lock);
    TFree*& free = pool.FreeLists[Lines(bytes)];
    if (free) {
        TFree* p = free;
        free = p->Next;
        return p;
    }
    const std::size_t size = Lines(bytes) * Line;
    if (static_cast<std::size_t>(pool.End - pool.Next) < size) {
        // The rest of a block is left unused: at most one place's size.
        pool.Next = static_cast<std::byte*>(::operator new(BlockBytes, std::align_val_t(Line)));
        pool.End = pool.Next + BlockBytes;
    }
    void* p = pool.Next;
    pool.Next += size;
    return p;
}

void BoardStorage::Free(void* p, std::size_t bytes, std::size_t alignment, TUse use) noexcept
{
    if (!p)
        return;
    if (!IsPooled(bytes, alignment)) {
        ::operator delete(p, std::align_val_t(alignment < Line ? Line : alignment));
        return;
    }
    TPool& pool = Pool(use);
    const std::lock_guard<std::mutex> guard(pool.Lock);
    TFree*& free = pool.FreeLists[Lines(bytes)];
    auto* node = static_cast<TFree*>(p);
    node->Next = free;
    free = node;
}
