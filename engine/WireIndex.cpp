#include "engine/WireIndex.h"

#include "engine/RadixSort.h"
#include "engine/Segment.h"
#include "engine/WireTouching.h"

#include <algorithm>

namespace {

// A coordinate pair as one unsigned key in the order of (line, at).
std::uint64_t LineKey(Integer line, Integer at)
{
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(line) ^ 0x80000000u) << 32 |
           (static_cast<std::uint32_t>(at) ^ 0x80000000u);
}

} // namespace

template <class T>
void TWireIndex::TByLine<T>::Index()
{
    for (std::size_t k = 0; k < Entries.size(); ++k)
        if (k == 0 || Entries[k - 1].Line != Entries[k].Line)
            Lines.push_back({Entries[k].Line, static_cast<std::uint32_t>(k)});
    Lines.push_back({0, static_cast<std::uint32_t>(Entries.size())});
}

template <class T>
std::span<const T> TWireIndex::TByLine<T>::Line(Integer line) const
{
    const auto last = Lines.end() - 1;
    const auto it = std::lower_bound(Lines.begin(), last, line, [](const TLineStart& s, Integer v) { return s.Line < v; });
    if (it == last || it->Line != line)
        return {};
    return {Entries.data() + it->First, static_cast<std::size_t>(std::next(it)->First - it->First)};
}

TWireIndex::TWireIndex(const std::vector<TSegment*>& wires) : wires_(wires)
{
    // Room for every piece in either list of spans: pages never written are
    // never faulted in, and the pieces are read once.
    rowEnds_.Entries.reserve(wires.size() * 2);
    columnEnds_.Entries.reserve(wires.size() * 2);
    rowSpans_.Entries.reserve(wires.size());
    columnSpans_.Entries.reserve(wires.size());
    for (std::size_t i = 0; i < wires.size(); ++i) {
        const TSegment* wire = wires[i];
        const auto position = static_cast<std::uint32_t>(i);
        for (const TPoint p : {wire->StartPoint, wire->EndPoint}) {
            rowEnds_.Entries.push_back({p.Y, p.X, position});
            columnEnds_.Entries.push_back({p.X, p.Y, position});
        }
        // The same lines as TSegment::ContainsInner.
        if (wire->IsVertical())
            columnSpans_.Entries.push_back({wire->StartPoint.X, wire->StartPoint.Y, wire->EndPoint.Y, 0, position});
        else
            rowSpans_.Entries.push_back({wire->StartPoint.Y, wire->StartPoint.X, wire->EndPoint.X, 0, position});
    }
    // Stable: the entries of one point keep their ascending positions.
    auto byLineAt = [](const TMark& m) { return LineKey(m.Line, m.At); };
    {
        // Freed before the spans' room is taken: its pages serve again.
        TSortScratch<TMark> markScratch;
        SortByKey(rowEnds_.Entries, markScratch, byLineAt);
        SortByKey(columnEnds_.Entries, markScratch, byLineAt);
    }
    endPositions_.reserve(columnEnds_.Entries.size());
    for (const TMark& m : columnEnds_.Entries)
        endPositions_.push_back(m.Position);
    rowEnds_.Index();
    columnEnds_.Index();
    TSortScratch<TSpan> spanScratch;
    for (auto* spans : {&rowSpans_, &columnSpans_}) {
        std::vector<TSpan>& entries = spans->Entries;
        SortByKey(entries, spanScratch, [](const TSpan& s) { return LineKey(s.Line, s.Low); });
        for (std::size_t k = 0; k < entries.size(); ++k) {
            TSpan& s = entries[k];
            const bool first = k == 0 || entries[k - 1].Line != s.Line;
            s.MaxHigh = first ? s.High : std::max(entries[k - 1].MaxHigh, s.High);
        }
        spans->Index();
    }
}

std::span<const std::uint32_t> TWireIndex::EndsAt(TPoint p) const
{
    const std::span<const TMark> column = columnEnds_.Line(p.X);
    const auto first =
        std::lower_bound(column.begin(), column.end(), p.Y, [](const TMark& m, Integer v) { return m.At < v; });
    // A point holds a few ends: a step along them is cheaper than a search.
    auto last = first;
    while (last != column.end() && last->At == p.Y)
        ++last;
    // An absent column is an empty span without storage: no offset into it.
    if (first == last)
        return {};
    const std::size_t offset = static_cast<std::size_t>(column.data() - columnEnds_.Entries.data());
    return {endPositions_.data() + offset + static_cast<std::size_t>(first - column.begin()),
            static_cast<std::size_t>(last - first)};
}

void TWireIndex::MarksIn(const TByLine<TMark>& marks, Integer line, Integer low, Integer high,
                         std::vector<std::size_t>& out)
{
    if (high <= low)
        return;
    // The first mark of the line beyond low, then along the line while below high.
    const std::span<const TMark> entries = marks.Line(line);
    auto k = std::upper_bound(entries.begin(), entries.end(), low, [](Integer v, const TMark& m) { return v < m.At; });
    for (; k != entries.end() && k->At < high; ++k)
        out.push_back(k->Position);
}

void TWireIndex::SpansAround(const TByLine<TSpan>& spans, Integer line, Integer at, std::vector<std::size_t>& out)
{
    // Every span of the line that starts before `at`, walked back while one
    // of them can still reach past it.
    const std::span<const TSpan> entries = spans.Line(line);
    auto k = std::lower_bound(entries.begin(), entries.end(), at, [](const TSpan& s, Integer v) { return s.Low < v; });
    while (k != entries.begin()) {
        --k;
        if (k->MaxHigh <= at)
            break;
        if (k->High > at)
            out.push_back(k->Position);
    }
}

void TWireIndex::Touching(const TSegment* wire, std::vector<std::size_t>& positions) const
{
    positions.clear();
    FindTouching(
        wire,
        [&](TPoint p) {
            const std::span<const std::uint32_t> at = EndsAt(p);
            positions.insert(positions.end(), at.begin(), at.end());
        },
        [&](bool vertical, Integer line, Integer at) {
            SpansAround(vertical ? columnSpans_ : rowSpans_, line, at, positions);
        },
        [&](bool vertical, Integer line, Integer low, Integer high) {
            MarksIn(vertical ? columnEnds_ : rowEnds_, line, low, high, positions);
        });
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    std::erase_if(positions, [&](std::size_t i) { return wires_[i] == wire; });
}

std::span<const std::uint32_t> TWireIndex::LaterTouching(std::size_t position) const
{
    // Room at the first asking for a few pieces each: the lists of a whole
    // board are not copied over and over as they grow.
    if (laterFirst_.size() == 1) {
        laterFirst_.reserve(wires_.size() + 1);
        later_.reserve(wires_.size() * 2);
    }
    while (laterFirst_.size() <= position + 1) {
        const std::size_t next = laterFirst_.size() - 1;
        Touching(wires_[next], touching_);
        for (const std::size_t j : touching_)
            if (j > next)
                later_.push_back(static_cast<std::uint32_t>(j));
        laterFirst_.push_back(static_cast<std::uint32_t>(later_.size()));
    }
    return {later_.data() + laterFirst_[position], later_.data() + laterFirst_[position + 1]};
}
