// Rectangles sorted into the cells of a grid laid over an area, so that the
// ones meeting a given rectangle are found by looking at the cells it
// covers instead of at every rectangle. The transparent elements' pictures
// use it to find what lies over each of them: walking every child of the
// panel for each picture grows with the square of the panel.
#pragma once

#include <QRect>

#include <cstddef>
#include <cstdint>
#include <vector>

class TOverlapGrid {
public:
    // The rectangles in their order; only their part within bounds counts.
    TOverlapGrid(const QRect& bounds, const std::vector<QRect>& rects);

    // The indexes of the rectangles whose part within bounds meets area, in
    // ascending order.
    std::vector<std::size_t> Meeting(const QRect& area) const;

private:
    QRect bounds_;
    std::vector<QRect> rects_;
    int cell_ = 1;
    int columns_ = 0;
    int rows_ = 0;
    // Each cell's rectangles: cells_[cellStart_[c] .. cellStart_[c + 1]).
    std::vector<std::size_t> cellStart_;
    std::vector<std::size_t> cells_;
    // The query that last found each rectangle, so that one met in several
    // cells is counted once.
    mutable std::vector<std::uint32_t> seen_;
    mutable std::uint32_t query_ = 0;

    // The cells a rectangle within bounds covers.
    QRect CellsOf(const QRect& r) const;
};
