// Storage of the components' pin lists and of the wire pieces. The pins a
// step writes lie one cache line each in their component's list; from the
// general heap, a large board's lists end up spread over thousands of pages
// between component objects, strings and panel elements, and a step that
// writes each output once waits on the address translation of a page per
// gate. Wire pieces are most of a large board's objects, and every editing
// command walks them: from the general heap they lie about two and a half
// times their size apart, so a walk over a board larger than the cache reads
// more than twice the memory it needs, out of the order of the prefetcher.
// Each is therefore cut one after another from blocks of its own, in whole
// cache lines (a freed place is reused by the next request of its size, the
// lowest address first), so the pins of a board read or built in order lie
// side by side, and so do its stubs and wires; a walk over the wires reads no
// pins between them.
#pragma once

#include <cstddef>
#include <new>

namespace BoardStorage {

// What a place holds: each has blocks of its own.
enum class TUse { PinLists, WirePieces };

// Bytes rounded up to a multiple of 64, at 64-byte alignment; larger or more
// strictly aligned requests come from the general heap. Free takes the bytes,
// alignment and use the place was allocated with.
void* Allocate(std::size_t bytes, std::size_t alignment, TUse use);
void Free(void* p, std::size_t bytes, std::size_t alignment, TUse use) noexcept;

} // namespace BoardStorage

template <class T>
struct TPinAllocator {
    using value_type = T;

    TPinAllocator() noexcept = default;
    template <class U>
    TPinAllocator(const TPinAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n) { return static_cast<T*>(BoardStorage::Allocate(n * sizeof(T), alignof(T), BoardStorage::TUse::PinLists)); }
    void deallocate(T* p, std::size_t n) noexcept
    {
        BoardStorage::Free(p, n * sizeof(T), alignof(T), BoardStorage::TUse::PinLists);
    }

    template <class U>
    bool operator==(const TPinAllocator<U>&) const noexcept
    {
        return true;
    }
};
