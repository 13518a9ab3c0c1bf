/*
 * Files each wire piece under its lines in four hash maps of sorted vectors, so that lookups are
 * binary searches on one row or column. File and Unfile are inverse steps: File records on the
 * piece what it was filed with, and Unfile finds the entries by that record, which lets Refile run
 * after the ends have moved. Touching gathers candidates through EndsAt, MarksIn and SpansAround
 * into the shared found_, so two calls on one index must not overlap.
 */
#include "engine/LiveWireIndex.h"

#include "engine/Segment.h"
#include "engine/WireTouching.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace {

// The same lines as TSegment::ContainsInner.
bool IsVertical(TPoint start, TPoint end)
{
    return start.X == end.X;
}

// Starts at 1, so a Filing.Index of 0 belongs to no index.
std::uint64_t NextSerial()
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

} // namespace

// The ends are taken as they stand: an interval is only found later if its start lies below its
// end on the line.
TLiveWireIndex::TSpan TLiveWireIndex::SpanOf(TPoint start, TPoint end, std::uint32_t stamp, TSegment* wire)
{
    return IsVertical(start, end) ? TSpan{start.Y, end.Y, stamp, wire} : TSpan{start.X, end.X, stamp, wire};
}

TLiveWireIndex::TLiveWireIndex(const std::vector<TBauteil*>& objects)
    : serial_(NextSerial())
{
    // Every entry appended, then each line sorted once: a line of many
    // pieces is not shifted once per piece.
    for (TBauteil* object : objects) {
        TSegment* wire = object ? AsWire(object) : nullptr;
        if (!wire || wire->Filing.Gone)
            continue;
        const std::uint32_t stamp = nextStamp_++;
        const TPoint start = wire->StartPoint;
        const TPoint end = wire->EndPoint;
        // Each end is filed by row and by column, so a piece has four marks and one span.
        for (const TPoint p : {start, end}) {
            rowEnds_[p.Y].push_back({p.X, stamp, wire});
            columnEnds_[p.X].push_back({p.Y, stamp, wire});
        }
        TSpanLine& line = IsVertical(start, end) ? columnSpans_[start.X] : rowSpans_[start.Y];
        line.Spans.push_back(SpanOf(start, end, stamp, wire));
        line.Longest = std::max(line.Longest, std::int64_t{line.Spans.back().High} - line.Spans.back().Low);
        NoteFiling(wire, stamp);
    }
    // The order must be the one PlaceOf searches by, coordinate then stamp, or later insertions
    // and removals miss their place.
    for (auto* lines : {&rowEnds_, &columnEnds_})
        for (auto& [line, marks] : *lines)
            std::sort(marks.begin(), marks.end(),
                      [](const TMark& a, const TMark& b) { return a.At < b.At || (a.At == b.At && a.Stamp < b.Stamp); });
    for (auto* lines : {&rowSpans_, &columnSpans_})
        for (auto& [line, spanLine] : *lines)
            std::sort(spanLine.Spans.begin(), spanLine.Spans.end(), [](const TSpan& a, const TSpan& b) {
                return a.Low < b.Low || (a.Low == b.Low && a.Stamp < b.Stamp);
            });
}

// A newer index over the same pieces overwrites their filings, so an older one stops holding them.
bool TLiveWireIndex::Holds(const TSegment* wire) const
{
    return wire->Filing.Index == serial_;
}

bool TLiveWireIndex::Add(TSegment* wire)
{
    if (nextStamp_ == std::numeric_limits<std::uint32_t>::max() || Holds(wire))
        return false;
    File(wire, nextStamp_++);
    return true;
}

void TLiveWireIndex::Remove(TSegment* wire)
{
    if (!Holds(wire))
        return;
    Unfile(wire);
    wire->Filing.Index = 0;
}

void TLiveWireIndex::Refile(TSegment* wire)
{
    if (!Holds(wire))
        return;
    // Unfile leaves the filing on the piece untouched, so its old stamp is still there for File
    // and the list order survives.
    Unfile(wire);
    File(wire, wire->Filing.Stamp);
}

namespace {

// The entry's place in a line ordered by (coordinate, stamp).
template <class T, class Key>
typename std::vector<T>::iterator PlaceOf(std::vector<T>& line, Integer at, std::uint32_t stamp, Key key)
{
    return std::lower_bound(line.begin(), line.end(), std::pair{at, stamp}, [&](const T& e, std::pair<Integer, std::uint32_t> v) {
        return key(e) < v.first || (key(e) == v.first && e.Stamp < v.second);
    });
}

} // namespace

void TLiveWireIndex::File(TSegment* wire, std::uint32_t stamp)
{
    const TPoint start = wire->StartPoint;
    const TPoint end = wire->EndPoint;
    auto mark = [&](std::vector<TMark>& line, Integer at) {
        line.insert(PlaceOf(line, at, stamp, [](const TMark& m) { return m.At; }), TMark{at, stamp, wire});
    };
    for (const TPoint p : {start, end}) {
        mark(rowEnds_[p.Y], p.X);
        mark(columnEnds_[p.X], p.Y);
    }
    TSpanLine& line = IsVertical(start, end) ? columnSpans_[start.X] : rowSpans_[start.Y];
    const TSpan span = SpanOf(start, end, stamp, wire);
    line.Spans.insert(PlaceOf(line.Spans, span.Low, stamp, [](const TSpan& s) { return s.Low; }), span);
    // Longest only grows here; a value left too large by a removed span costs extra steps in
    // SpansAround but loses no answer.
    line.Longest = std::max(line.Longest, std::int64_t{span.High} - span.Low);
    NoteFiling(wire, stamp);
}

void TLiveWireIndex::NoteFiling(TSegment* wire, std::uint32_t stamp) const
{
    wire->Filing.Index = serial_;
    wire->Filing.Stamp = stamp;
    wire->Filing.Start = wire->StartPoint;
    wire->Filing.End = wire->EndPoint;
}

// The piece must be held: the lookups are not checked for a missing line or entry. The recorded
// ends are used because StartPoint and EndPoint may already differ from them.
void TLiveWireIndex::Unfile(const TSegment* wire)
{
    const TWireFiling& filed = wire->Filing;
    auto unmark = [&](std::unordered_map<Integer, std::vector<TMark>>& lines, Integer line, Integer at) {
        const auto it = lines.find(line);
        std::vector<TMark>& marks = it->second;
        auto k = PlaceOf(marks, at, filed.Stamp, [](const TMark& m) { return m.At; });
        while (k->Wire != wire)
            ++k;
        marks.erase(k);
        if (marks.empty())
            lines.erase(it);
    };
    for (const TPoint p : {filed.Start, filed.End}) {
        unmark(rowEnds_, p.Y, p.X);
        unmark(columnEnds_, p.X, p.Y);
    }
    const bool vertical = IsVertical(filed.Start, filed.End);
    auto& lines = vertical ? columnSpans_ : rowSpans_;
    const auto it = lines.find(vertical ? filed.Start.X : filed.Start.Y);
    std::vector<TSpan>& spans = it->second.Spans;
    auto k = PlaceOf(spans, vertical ? filed.Start.Y : filed.Start.X, filed.Stamp, [](const TSpan& s) { return s.Low; });
    while (k->Wire != wire)
        ++k;
    spans.erase(k);
    // Dropping the empty line also drops its Longest, so the next span on it starts from 0.
    if (spans.empty())
        lines.erase(it);
}

// The pointers lead into the column's vector, so the range must not be used after a filing or
// unfiling there; an unknown column gives an empty range.
TLiveWireIndex::TMarkRange TLiveWireIndex::EndsAt(TPoint p) const
{
    const auto it = columnEnds_.find(p.X);
    if (it == columnEnds_.end())
        return {};
    const std::vector<TMark>& marks = it->second;
    const auto first = std::lower_bound(marks.begin(), marks.end(), p.Y, [](const TMark& m, Integer v) { return m.At < v; });
    const auto last = std::upper_bound(first, marks.end(), p.Y, [](Integer v, const TMark& m) { return v < m.At; });
    return {marks.data() + (first - marks.begin()), marks.data() + (last - marks.begin())};
}

void TLiveWireIndex::MarksIn(const std::unordered_map<Integer, std::vector<TMark>>& lines, Integer line, Integer low,
                             Integer high, std::vector<TMark>& out)
{
    if (high <= low)
        return;
    const auto it = lines.find(line);
    if (it == lines.end())
        return;
    const std::vector<TMark>& marks = it->second;
    // Both limits are left out: low 10 and high 40 find marks from 11 to 39.
    auto k = std::upper_bound(marks.begin(), marks.end(), low, [](Integer v, const TMark& m) { return v < m.At; });
    for (; k != marks.end() && k->At < high; ++k)
        out.push_back(*k);
}

void TLiveWireIndex::SpansAround(const std::unordered_map<Integer, TSpanLine>& lines, Integer line, Integer at,
                                 std::vector<TMark>& out)
{
    // Every span of the line that starts before `at` and within the longest
    // span's length of it.
    const auto it = lines.find(line);
    if (it == lines.end())
        return;
    const std::vector<TSpan>& spans = it->second.Spans;
    // Taken in 64 bits, as a point far on the negative side minus a long span would overflow an
    // Integer.
    const std::int64_t reach = std::int64_t{at} - it->second.Longest;
    auto k = std::lower_bound(spans.begin(), spans.end(), at, [](const TSpan& s, Integer v) { return s.Low < v; });
    while (k != spans.begin()) {
        --k;
        // With at 100 and Longest 30, a span starting at 70 ends at 100 at the latest and cannot
        // have 100 inside it; the remaining ones start no later.
        if (k->Low <= reach)
            break;
        if (k->High > at)
            out.push_back({k->Low, k->Stamp, k->Wire});
    }
}

void TLiveWireIndex::Touching(const TSegment* wire, std::vector<TSegment*>& out) const
{
    found_.clear();
    FindTouching(
        wire,
        [&](TPoint p) {
            for (const TMark& m : EndsAt(p))
                found_.push_back(m);
        },
        [&](bool vertical, Integer line, Integer at) {
            SpansAround(vertical ? columnSpans_ : rowSpans_, line, at, found_);
        },
        [&](bool vertical, Integer line, Integer low, Integer high) {
            MarksIn(vertical ? columnEnds_ : rowEnds_, line, low, high, found_);
        });
    // Sorting by stamp restores list order and puts repeated finds of a piece side by side, so
    // comparing with the last one written removes them.
    std::sort(found_.begin(), found_.end(), [](const TMark& a, const TMark& b) { return a.Stamp < b.Stamp; });
    out.clear();
    for (const TMark& m : found_)
        if (m.Wire != wire && (out.empty() || out.back() != m.Wire))
            out.push_back(m.Wire);
}
