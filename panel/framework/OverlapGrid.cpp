#include "panel/framework/OverlapGrid.h"

#include <algorithm>
#include <cmath>

namespace {

// Below this a cell holds hardly more than one small element.
constexpr int SmallestCell = 16;

} // namespace

TOverlapGrid::TOverlapGrid(const QRect& bounds, const std::vector<QRect>& rects)
    : bounds_(bounds), seen_(rects.size(), 0)
{
    rects_.reserve(rects.size());
    for (const QRect& r : rects)
        rects_.push_back(r & bounds);
    if (bounds_.isEmpty())
        return;
    // About one cell per rectangle: a small rectangle lies in a few cells, a
    // query looks at a few rectangles beside the ones it meets.
    const double area = double(bounds_.width()) * bounds_.height();
    const double side = std::sqrt(area / double(std::max<std::size_t>(rects_.size(), 1)));
    cell_ = std::max(SmallestCell, int(std::ceil(side)));
    columns_ = (bounds_.width() + cell_ - 1) / cell_;
    rows_ = (bounds_.height() + cell_ - 1) / cell_;
    // Counted first, then filled: one array for all the cells.
    cellStart_.assign(std::size_t(columns_) * rows_ + 1, 0);
    const auto eachCell = [this](const QRect& r, auto&& f) {
        const QRect c = CellsOf(r);
        for (int y = c.top(); y <= c.bottom(); ++y)
            for (int x = c.left(); x <= c.right(); ++x)
                f(std::size_t(y) * columns_ + x);
    };
    for (const QRect& r : rects_)
        if (!r.isEmpty())
            eachCell(r, [this](std::size_t c) { ++cellStart_[c + 1]; });
    for (std::size_t c = 1; c < cellStart_.size(); ++c)
        cellStart_[c] += cellStart_[c - 1];
    cells_.resize(cellStart_.back());
    std::vector<std::size_t> next(cellStart_.begin(), cellStart_.end() - 1);
    for (std::size_t i = 0; i < rects_.size(); ++i)
        if (!rects_[i].isEmpty())
            eachCell(rects_[i], [&](std::size_t c) { cells_[next[c]++] = i; });
}

QRect TOverlapGrid::CellsOf(const QRect& r) const
{
    return QRect(QPoint((r.left() - bounds_.left()) / cell_, (r.top() - bounds_.top()) / cell_),
                 QPoint((r.right() - bounds_.left()) / cell_, (r.bottom() - bounds_.top()) / cell_));
}

std::vector<std::size_t> TOverlapGrid::Meeting(const QRect& area) const
{
    std::vector<std::size_t> found;
    const QRect within = area & bounds_;
    if (within.isEmpty())
        return found;
    if (++query_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0);
        query_ = 1;
    }
    const QRect c = CellsOf(within);
    for (int y = c.top(); y <= c.bottom(); ++y)
        for (int x = c.left(); x <= c.right(); ++x) {
            const std::size_t cell = std::size_t(y) * columns_ + x;
            for (std::size_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
                const std::size_t i = cells_[k];
                if (seen_[i] != query_ && rects_[i].intersects(within)) {
                    seen_[i] = query_;
                    found.push_back(i);
                }
            }
        }
    std::sort(found.begin(), found.end());
    return found;
}
