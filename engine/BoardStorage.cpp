#include "engine/BoardStorage.h"

#include <array>
#include <bit>
#include <cstdint>
#include <map>
#include <mutex>

namespace {

constexpr std::size_t Line = 64;
// Places up to this size come from the blocks: a component's usual few pins,
// a wire piece.
constexpr std::size_t MostPooled = 64 * Line;
constexpr std::size_t BlockBytes = 256 * 1024;
constexpr std::size_t LinesPerBlock = BlockBytes / Line;
constexpr std::size_t WordBits = 64;
static_assert(LinesPerBlock == WordBits * WordBits, "one summary word covers a block's words");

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

// The free places of one size in one block: a bit for each cache line a free
// place begins on, and a bit for each word that has one, so that the lowest
// is found in two steps.
struct TFreeLines {
    std::uint64_t Summary = 0;
    std::array<std::uint64_t, WordBits> Words{};
};

// Blocks lie at their own size's alignment, so a place's block is its address
// rounded down; the blocks with free places of a size are kept in address
// order. A freed place is reused lowest address first: a board built after
// a deletion fills the gaps from the front, and a walk over it goes on
// reading forwards instead of back and forth over the blocks in the order
// its pieces happened to be freed.
using TFreeBlocks = std::map<std::uintptr_t, TFreeLines>;

struct TPool {
    std::mutex Lock;
    std::array<TFreeBlocks, MostPooled / Line + 1> FreeBySize;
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

void* TakeLowest(TFreeBlocks& blocks)
{
    const auto lowest = blocks.begin();
    TFreeLines& lines = lowest->second;
    const auto word = static_cast<std::size_t>(std::countr_zero(lines.Summary));
    const auto bit = static_cast<std::size_t>(std::countr_zero(lines.Words[word]));
    lines.Words[word] &= lines.Words[word] - 1;
    if (lines.Words[word] == 0)
        lines.Summary &= ~(std::uint64_t{1} << word);
    const std::uintptr_t at = lowest->first + (word * WordBits + bit) * Line;
    if (lines.Summary == 0)
        blocks.erase(lowest);
    return reinterpret_cast<void*>(at);
}

void Give(TFreeBlocks& blocks, void* p)
{
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t block = at & ~std::uintptr_t{BlockBytes - 1};
    const std::size_t line = (at - block) / Line;
    TFreeLines& lines = blocks[block];
    lines.Words[line / WordBits] |= std::uint64_t{1} << (line % WordBits);
    lines.Summary |= std::uint64_t{1} << (line / WordBits);
}

} // namespace

void* BoardStorage::Allocate(std::size_t bytes, std::size_t alignment, TUse use)
{
    if (!IsPooled(bytes, alignment))
        return ::operator new(bytes, std::align_val_t(alignment < Line ? Line : alignment));
    TPool& pool = Pool(use);
    const std::lock_guard<std::mutex> guard(pool.Lock);
    TFreeBlocks& free = pool.FreeBySize[Lines(bytes)];
    if (!free.empty())
        return TakeLowest(free);
    const std::size_t size = Lines(bytes) * Line;
    if (static_cast<std::size_t>(pool.End - pool.Next) < size) {
        // The rest of a block is left unused: at most one place's size.
        pool.Next = static_cast<std::byte*>(::operator new(BlockBytes, std::align_val_t(BlockBytes)));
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
    Give(pool.FreeBySize[Lines(bytes)], p);
}
