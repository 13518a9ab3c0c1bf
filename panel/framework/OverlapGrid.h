// Rectangles sorted into the cells of a grid laid over an area, so that the
// ones meeting a given rectangle are found by looking at the cells it
// covers instead of at every rectangle. The transparent elements' pictures
// use it to find what lies over each of them: walking every child of the
// panel for each picture grows with the square of the panel. A rectangle
// that paints all of itself hides what lies below it within it: the grid
// drops those, so that copies stacked on one spot show as the top one alone
// however deep the stack.
#pragma once

#include <QRect>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

class TOverlapGrid {
public:
    static constexpr std::size_t None = std::numeric_limits<std::size_t>::max();

    // An empty grid over bounds, its cells sized for about count rectangles.
    TOverlapGrid(const QRect& bounds, std::size_t count);

    // Puts rectangle index in, once; a higher index lies above a lower one.
    // Only its part within bounds counts. A covering one hides the
    // rectangles below it that lie within it; one that lies within a
    // covering rectangle above it is hidden as it comes.
    void Add(std::size_t index, const QRect& r, bool covers);

    // The indexes, ascending, of the rectangles not hidden whose part within
    // bounds meets area. With without, that one is left out and the ones it
    // hides come in its place.
    std::vector<std::size_t> Meeting(const QRect& area, std::size_t without = None) const;

private:
    struct TEntry {
        QRect Place;   // within bounds
        bool Covers = false;
        std::vector<std::size_t> Hides;
    };

    QRect bounds_;
    int cell_ = 1;
    int columns_ = 0;
    int rows_ = 0;
    std::vector<TEntry> entries_;
    // Each cell's rectangles not hidden, in no order.
    std::vector<std::vector<std::size_t>> cells_;
    // The query that last found each rectangle, so that one met in several
    // cells is counted once.
    mutable std::vector<std::uint32_t> seen_;
    mutable std::uint32_t query_ = 0;

    // The cells a rectangle within bounds covers.
    QRect CellsOf(const QRect& r) const;
    std::vector<std::size_t>& Cell(int x, int y) { return cells_[std::size_t(y) * columns_ + x]; }
    std::uint32_t NextQuery() const;
};
