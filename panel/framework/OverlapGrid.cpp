/*
 * Answers which rectangles meet an area from cells that list the rectangles lying in them. Add
 * clips a rectangle to the bounds, settles what hides what and enters only unhidden ones in the
 * cells; a hidden one is kept in the Hides list of a rectangle covering it. Meeting walks the
 * cells of the area. Both mark what they have met in seen_, so even the const query writes, and
 * calls on one grid must not overlap between threads.
 */
#include "panel/framework/OverlapGrid.h"

#include <algorithm>
#include <cmath>

namespace {

// Below this a cell holds hardly more than one small element.
constexpr int SmallestCell = 16;

} // namespace

TOverlapGrid::TOverlapGrid(const QRect& bounds, std::size_t count) : bounds_(bounds)
{
    // With no cells Add and Meeting still work: both clip to the bounds first and return on the
    // empty result.
    if (bounds_.isEmpty())
        return;
    // About one cell per rectangle: a small rectangle lies in a few cells, a
    // query looks at a few rectangles beside the ones it meets.
    const double area = double(bounds_.width()) * bounds_.height();
    const double side = std::sqrt(area / double(std::max<std::size_t>(count, 1)));
    // For 800 x 600 and 100 rectangles the side is 69.3, which gives cells of 70, 12 columns and 9
    // rows.
    cell_ = std::max(SmallestCell, int(std::ceil(side)));
    columns_ = (bounds_.width() + cell_ - 1) / cell_;
    rows_ = (bounds_.height() + cell_ - 1) / cell_;
    cells_.resize(std::size_t(columns_) * rows_);
}

QRect TOverlapGrid::CellsOf(const QRect& r) const
{
    // The right and bottom of a QRect are inclusive, so the result names the first and last cell
    // and loops over it run with <=. A rectangle reaching outside the bounds would give indexes
    // outside cells_.
    return QRect(QPoint((r.left() - bounds_.left()) / cell_, (r.top() - bounds_.top()) / cell_),
                 QPoint((r.right() - bounds_.left()) / cell_, (r.bottom() - bounds_.top()) / cell_));
}

std::uint32_t TOverlapGrid::NextQuery() const
{
    // 0 stands for never met, so after a wrap the old marks are cleared and counting restarts at
    // 1.
    if (++query_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0);
        query_ = 1;
    }
    return query_;
}

void TOverlapGrid::Add(std::size_t index, const QRect& r, bool covers)
{
    if (index >= entries_.size()) {
        entries_.resize(index + 1);
        seen_.resize(index + 1, 0);
    }
    const QRect place = r & bounds_;
    entries_[index].Place = place;
    entries_[index].Covers = covers;
    if (place.isEmpty())
        return;
    const QRect c = CellsOf(place);
    // A covering rectangle above that holds this one lies in each of its
    // cells: its first cell tells.
    for (const std::size_t j : Cell(c.left(), c.top()))
        if (j > index && entries_[j].Covers && entries_[j].Place.contains(place)) {
            entries_[j].Hides.push_back(index);
            return;
        }
    if (covers) {
        const std::uint32_t query = NextQuery();
        std::vector<std::size_t>& hides = entries_[index].Hides;
        for (int y = c.top(); y <= c.bottom(); ++y)
            for (int x = c.left(); x <= c.right(); ++x)
                for (const std::size_t j : Cell(x, y))
                    if (j < index && seen_[j] != query && place.contains(entries_[j].Place)) {
                        seen_[j] = query;
                        hides.push_back(j);
                    }
        // Taken out in a second pass, since removing during the walk would change the cells being
        // looped over. find meets j each time, as an unhidden rectangle is listed in every cell it
        // touches.
        for (const std::size_t j : hides) {
            const QRect h = CellsOf(entries_[j].Place);
            for (int y = h.top(); y <= h.bottom(); ++y)
                for (int x = h.left(); x <= h.right(); ++x) {
                    std::vector<std::size_t>& cell = Cell(x, y);
                    const auto at = std::find(cell.begin(), cell.end(), j);
                    *at = cell.back();
                    cell.pop_back();
                }
        }
    }
    for (int y = c.top(); y <= c.bottom(); ++y)
        for (int x = c.left(); x <= c.right(); ++x)
            Cell(x, y).push_back(index);
}

std::vector<std::size_t> TOverlapGrid::Meeting(const QRect& area, std::size_t without) const
{
    std::vector<std::size_t> found;
    const QRect within = area & bounds_;
    if (within.isEmpty())
        return found;
    const std::uint32_t query = NextQuery();
    const QRect c = CellsOf(within);
    for (int y = c.top(); y <= c.bottom(); ++y)
        for (int x = c.left(); x <= c.right(); ++x)
            for (const std::size_t i : cells_[std::size_t(y) * columns_ + x])
                if (i != without && seen_[i] != query && entries_[i].Place.intersects(within)) {
                    seen_[i] = query;
                    found.push_back(i);
                }
    // Hidden rectangles stand in no cell, so none of these was found above. None is beyond the
    // size and skips this.
    if (without < entries_.size())
        for (const std::size_t i : entries_[without].Hides)
            if (entries_[i].Place.intersects(within))
                found.push_back(i);
    std::sort(found.begin(), found.end());
    return found;
}
