// The wire pieces of one board by their end points and lines, kept up to date
// piece by piece while the board is edited: drawing a wire asks which pieces
// it touches and how many ends meet at a point without indexing the whole
// board again, so a board drawn wire by wire costs O(log N) a wire, not O(N).
// Each piece keeps a stamp in the order of the board's object list, so the
// answers come in list order as an index of the list would give them.
#pragma once

#include "platform/SysTypes.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class TBauteil;
class TSegment;

class TLiveWireIndex {
public:
    // Every piece of objects, stamped in list order (but those merged away
    // that the list holds until their merging is over).
    explicit TLiveWireIndex(const std::vector<TBauteil*>& objects);

    bool Holds(const TSegment* wire) const;
    // A piece put at the end of the list; false when it is held already (the
    // list was reordered) or the stamps ran out: the index must be built afresh.
    bool Add(TSegment* wire);
    void Remove(TSegment* wire);
    // A held piece whose ends changed: filed again at its place in the order.
    void Refile(TSegment* wire);

    // The pieces other than wire that touch it (FindTouching's rule), in
    // list order, each once.
    void Touching(const TSegment* wire, std::vector<TSegment*>& out) const;
    // f(piece) for each piece with an end at p, once each.
    template <class F>
    void EachEndingAt(TPoint p, F&& f) const
    {
        const TSegment* last = nullptr;
        for (const TMark& mark : EndsAt(p))
            if (mark.Wire != last) {
                last = mark.Wire;
                f(mark.Wire);
            }
    }
    // The pieces with an end at p for which counts(piece) holds, each once.
    template <class F>
    Integer CountEndsAt(TPoint p, F&& counts) const
    {
        Integer count = 0;
        EachEndingAt(p, [&](TSegment* wire) { count += counts(wire) ? 1 : 0; });
        return count;
    }

private:
    // An end point on its line (y of a row, x of a column), ordered along the
    // line and then by stamp.
    struct TMark {
        Integer At;
        std::uint32_t Stamp;
        TSegment* Wire;
    };
    // A piece's open interval (Low, High) along its line, ordered by Low, then stamp.
    struct TSpan {
        Integer Low, High;
        std::uint32_t Stamp;
        TSegment* Wire;
    };
    struct TSpanLine {
        std::vector<TSpan> Spans;
        // No span of the line was ever longer: a walk back from a point
        // stops this far before it.
        std::int64_t Longest = 0;
    };
    // The marks of p on its column, in stamp order (a piece with both ends
    // at p twice, one after the other).
    struct TMarkRange {
        const TMark* First = nullptr;
        const TMark* Last = nullptr;
        const TMark* begin() const { return First; }
        const TMark* end() const { return Last; }
    };
    TMarkRange EndsAt(TPoint p) const;
    static TSpan SpanOf(TPoint start, TPoint end, std::uint32_t stamp, TSegment* wire);
    void File(TSegment* wire, std::uint32_t stamp);
    void Unfile(const TSegment* wire);
    void NoteFiling(TSegment* wire, std::uint32_t stamp) const;
    static void MarksIn(const std::unordered_map<Integer, std::vector<TMark>>& lines, Integer line, Integer low,
                        Integer high, std::vector<TMark>& out);
    static void SpansAround(const std::unordered_map<Integer, TSpanLine>& lines, Integer line, Integer at,
                            std::vector<TMark>& out);

    std::unordered_map<Integer, std::vector<TMark>> rowEnds_;      // by y, along x
    std::unordered_map<Integer, std::vector<TMark>> columnEnds_;   // by x, along y
    std::unordered_map<Integer, TSpanLine> rowSpans_;      // pieces that are not vertical, by their start's y
    std::unordered_map<Integer, TSpanLine> columnSpans_;   // vertical pieces, by x
    // Tells this index's filings on the pieces from those of earlier ones.
    const std::uint64_t serial_;
    std::uint32_t nextStamp_ = 0;
    mutable std::vector<TMark> found_;   // room for one Touching
};
