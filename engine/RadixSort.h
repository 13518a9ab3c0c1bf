// A stable sort of a large array by a 64-bit key, in a few linear passes,
// for the board's look-up arrays: a board's million end points sort without
// the log factor and the scattered compares of a comparison sort.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// Room for the sorts of one caller, left unwritten until a pass scatters
// into it, and kept from sort to sort, so that its pages are touched once.
template <class T>
class TSortScratch {
public:
    T* Room(std::size_t size)
    {
        if (size > size_) {
            data_ = std::make_unique_for_overwrite<T[]>(size);
            size_ = size;
        }
        return data_.get();
    }

private:
    std::unique_ptr<T[]> data_;
    std::size_t size_ = 0;
};

// Stable by key(entry), 8 bits a pass, skipping the passes in which every
// key has the same digit; each pass scatters into few enough places to stay
// in the cache. The counts of all eight digits come from one read of the
// keys. A few entries are sorted by comparison: the passes would cost more.
template <class T, class Key>
void SortByKey(std::vector<T>& entries, TSortScratch<T>& scratch, Key key)
{
    const std::size_t size = entries.size();
    if (size < 2)
        return;
    if (size < 1024) {
        std::stable_sort(entries.begin(), entries.end(), [&](const T& a, const T& b) { return key(a) < key(b); });
        return;
    }
    std::array<std::array<std::uint32_t, 256>, 8> counts{};
    for (const T& e : entries) {
        const std::uint64_t k = key(e);
        for (int digit = 0; digit < 8; ++digit)
            ++counts[digit][k >> (8 * digit) & 0xFF];
    }
    T* from = entries.data();
    T* to = scratch.Room(size);
    const std::uint64_t firstKey = key(entries.front());
    for (int digit = 0; digit < 8; ++digit) {
        std::array<std::uint32_t, 256>& offsets = counts[digit];
        if (offsets[firstKey >> (8 * digit) & 0xFF] == size)
            continue;
        std::uint32_t sum = 0;
        for (std::uint32_t& o : offsets)
            sum += std::exchange(o, sum);
        for (const T* e = from; e != from + size; ++e)
            to[offsets[key(*e) >> (8 * digit) & 0xFF]++] = *e;
        std::swap(from, to);
    }
    if (from != entries.data())
        std::copy(from, from + size, entries.data());
}
