// The storage of the pin lists and wire pieces: lists of any size, grown,
// shrunk, freed and made again in any order, keep their own pins, never share
// storage with another live list, and start on a cache line; the wire pieces
// of a board read in order lie side by side; freed places are taken again
// lowest address first.
#include "support/TestBoard.h"

#include "engine/Bauteil.h"
#include "engine/BoardStorage.h"
#include "engine/Segment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Each pin of list `id` carries its id and index, so that a list written
// over by another shows.
void Tag(TPinList& pins, Integer id)
{
    for (std::size_t i = 0; i < pins.size(); ++i) {
        pins[i].X = id;
        pins[i].Y = static_cast<Integer>(i);
    }
}

bool Tagged(const TPinList& pins, Integer id)
{
    for (std::size_t i = 0; i < pins.size(); ++i)
        if (pins[i].X != id || pins[i].Y != static_cast<Integer>(i))
            return false;
    return true;
}

TEST(BoardStorage, ListsKeepTheirPinsApartThroughAnyOrderOfChanges)
{
    std::mt19937 rng(2024);
    std::map<Integer, TPinList> lists;
    Integer nextId = 0;
    // Sizes around the pooled ones and beyond them.
    std::uniform_int_distribution<std::size_t> size(0, 40);
    for (int op = 0; op < 4000; ++op) {
        const unsigned kind = rng() % 4;
        if (kind == 0 || lists.empty()) {
            TPinList& pins = lists[nextId];
            pins.resize(size(rng));
            Tag(pins, nextId++);
        } else {
            auto it = lists.begin();
            std::advance(it, static_cast<long>(rng() % lists.size()));
            if (kind == 1) {
                lists.erase(it);
            } else if (kind == 2) {
                it->second.resize(size(rng));   // as a changed input count rebuilds them
                Tag(it->second, it->first);
            } else {
                TPinList moved = std::move(it->second);   // as a list handed on
                it->second = std::move(moved);
            }
        }
        std::map<std::uintptr_t, std::uintptr_t> ranges;   // start -> end of each live list
        for (const auto& [id, pins] : lists) {
            ASSERT_TRUE(Tagged(pins, id)) << "list " << id << " after operation " << op;
            if (pins.empty())
                continue;
            const auto start = reinterpret_cast<std::uintptr_t>(pins.data());
            ASSERT_EQ(start % 64, 0u);
            ranges[start] = start + pins.size() * sizeof(TBauteilPin);
        }
        std::uintptr_t lastEnd = 0;
        for (const auto& [start, end] : ranges) {
            ASSERT_GE(start, lastEnd) << "lists overlap after operation " << op;
            lastEnd = end;
        }
    }
}

// A board of gates in a row, each wired to the one before, written and read
// back after the heap has seen other work, as a project opened in a running
// program: every piece starts on a cache line, and walking the list the next
// piece lies right after the last one (a walk over the pieces then reads
// their memory and nothing else). From the general heap the pieces lie
// between component objects, pin lists, strings and whatever was freed before.
TEST(BoardStorage, WirePiecesOfABoardReadInOrderLieSideBySide)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under the address sanitizer every piece comes from the general heap";
#endif
    TTestBoard source;
    TIOBauteil* previous = nullptr;
    for (Integer g = 0; g < 60; ++g) {
        auto* gate = source.Place<TBTTestGate>(100 + g * 200, 100 + (g % 2) * 60);
        if (previous)
            source.Connect(previous, 0, gate, 0);
        previous = gate;
    }
    const std::vector<Byte> bytes = source.WriteToMemory();

    // Places freed by earlier boards are taken first: held here, the board is
    // read into fresh storage, as at a program's first open.
    using BoardStorage::TUse;
    const std::size_t place = sizeof(TSegment);
    const auto step = static_cast<std::ptrdiff_t>((place + 63) / 64 * 64);
    std::vector<std::byte*> held;
    for (int k = 0; k < 100000; ++k) {
        held.push_back(static_cast<std::byte*>(BoardStorage::Allocate(place, alignof(TSegment), TUse::WirePieces)));
        if (held.size() >= 2 && held.back() - held[held.size() - 2] == step)
            break;
    }
    // Other work's blocks, every second one freed.
    std::vector<std::unique_ptr<std::string>> churn;
    for (int k = 0; k < 2000; ++k)
        churn.push_back(std::make_unique<std::string>(static_cast<std::size_t>(20 + k % 300), 'x'));
    for (std::size_t k = 0; k < churn.size(); k += 2)
        churn[k].reset();

    TTestBoard copy;
    copy.ReadFromMemory(bytes);
    const std::byte* last = nullptr;
    std::size_t pieces = 0;
    std::size_t apart = 0;
    for (const TBauteil* object : copy.Board().Objects) {
        if (!IsWire(object))
            continue;
        const auto* at = reinterpret_cast<const std::byte*>(object);
        ++pieces;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(at) % 64, 0u) << "piece " << pieces;
        if (last && at - last != step)
            ++apart;
        last = at;
    }
    for (std::byte* p : held)
        BoardStorage::Free(p, place, alignof(TSegment), TUse::WirePieces);
    ASSERT_GT(pieces, 200u);
    // A new block of the storage may begin anywhere.
    EXPECT_LE(apart, 2u) << "of " << pieces << " pieces";
}

TEST(BoardStorage, FreedPlacesAreTakenAgainLowestAddressFirst)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under the address sanitizer every place comes from the general heap";
#endif
    // A size no wire piece has, so that no other test left places of it, and
    // enough of them to fill more than one block.
    using BoardStorage::TUse;
    const std::size_t place = 23 * 64;
    std::vector<void*> held;
    for (int k = 0; k < 400; ++k)
        held.push_back(BoardStorage::Allocate(place, 8, TUse::WirePieces));
    std::vector<void*> freed(held.begin() + 20, held.end());
    std::shuffle(freed.begin(), freed.end(), std::mt19937(7));
    for (void* p : freed)
        BoardStorage::Free(p, place, 8, TUse::WirePieces);

    std::vector<void*> lowestFirst = freed;
    std::sort(lowestFirst.begin(), lowestFirst.end(), std::less<void*>());
    // One taken, two given back: the lowest of what is free comes next.
    std::vector<void*> taken;
    taken.push_back(BoardStorage::Allocate(place, 8, TUse::WirePieces));
    EXPECT_EQ(taken[0], lowestFirst.front());
    BoardStorage::Free(held[0], place, 8, TUse::WirePieces);
    BoardStorage::Free(held[1], place, 8, TUse::WirePieces);
    lowestFirst.erase(lowestFirst.begin());
    lowestFirst.insert(lowestFirst.begin(), {held[0], held[1]});
    std::sort(lowestFirst.begin(), lowestFirst.end(), std::less<void*>());
    for (std::size_t k = 0; k < lowestFirst.size(); ++k)
        taken.push_back(BoardStorage::Allocate(place, 8, TUse::WirePieces));
    EXPECT_EQ(std::vector<void*>(taken.begin() + 1, taken.end()), lowestFirst);

    for (void* p : taken)
        BoardStorage::Free(p, place, 8, TUse::WirePieces);
    for (std::size_t k = 2; k < 20; ++k)
        BoardStorage::Free(held[k], place, 8, TUse::WirePieces);
}

} // namespace
