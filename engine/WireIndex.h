// Look-ups over a fixed list of wire pieces by their end points and lines, so
// that normalisation, rubber bands and the tidy-up find the pieces touching
// one piece without scanning the board. The index sees the pieces as they
// were when it was built.
#pragma once

#include "platform/SysTypes.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class TSegment;

class TWireIndex {
public:
    explicit TWireIndex(const std::vector<TSegment*>& wires);

    // Positions (in the list given, ascending, each once) of the pieces
    // other than wire that touch it: an end point in common, an end point
    // strictly inside wire, or an end point of wire strictly inside them.
    void Touching(const TSegment* wire, std::vector<std::size_t>& positions) const;
    // The positions after position of the pieces touching the piece there,
    // ascending, found as Touching would at the first asking and kept: the
    // merging's pass that changes nothing finds them for every piece, and
    // the splitting's first pass over the same pieces only reads them.
    std::span<const std::uint32_t> LaterTouching(std::size_t position) const;
    // Positions of the pieces with an end at p, ascending (a piece whose
    // both ends lie at p twice).
    std::span<const std::uint32_t> EndsAt(TPoint p) const;
    TSegment* Wire(std::size_t position) const { return wires_[position]; }

    static std::uint64_t Key(TPoint p)
    {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.X)) << 32 | static_cast<std::uint32_t>(p.Y);
    }

private:
    // Flat arrays sorted once: a project of 100,000 pieces builds them
    // without an allocation per point or line. Each array sorted by line has
    // a directory of its lines, so that a look-up searches a short list of
    // lines and then one line's entries, not the whole array.
    struct TMark {
        Integer Line;            // y of a row, x of a column
        Integer At;              // coordinate along the line
        std::uint32_t Position;
    };
    // A piece's open interval (Low, High) along its line; MaxHigh is the
    // largest High of the spans of its line up to it.
    struct TSpan {
        Integer Line;
        Integer Low, High, MaxHigh;
        std::uint32_t Position;
    };
    struct TLineStart {
        Integer Line;
        std::uint32_t First;   // index of the line's first entry
    };
    template <class T>
    struct TByLine {
        std::vector<T> Entries;
        std::vector<TLineStart> Lines;   // ascending, then a closing entry
        void Index();
        std::span<const T> Line(Integer line) const;
    };
    static void MarksIn(const TByLine<TMark>& marks, Integer line, Integer low, Integer high,
                        std::vector<std::size_t>& out);
    static void SpansAround(const TByLine<TSpan>& spans, Integer line, Integer at, std::vector<std::size_t>& out);

    const std::vector<TSegment*>& wires_;
    TByLine<TMark> rowEnds_;        // end points by y, then x
    TByLine<TMark> columnEnds_;     // end points by x, then y, then position
    std::vector<std::uint32_t> endPositions_;   // the positions of columnEnds_, in its order
    TByLine<TSpan> rowSpans_;       // pieces that are not vertical, by their start's y, then Low
    TByLine<TSpan> columnSpans_;    // vertical pieces, by x, then Low
    // LaterTouching of the first pieces of the list: the lists one after
    // the other, and where each begins (then where the last ends).
    mutable std::vector<std::uint32_t> later_;
    mutable std::vector<std::uint32_t> laterFirst_{0};
    mutable std::vector<std::size_t> touching_;   // room for one piece's Touching
};
