// The grid that finds the rectangles meeting an area: exactly those, each
// once, in their order, however they lie against the grid's cells and the
// bounds.
#include "panel/framework/OverlapGrid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using TIndexes = std::vector<std::size_t>;

// What the grid must find, from the rectangles themselves.
TIndexes MeetingByWalk(const QRect& bounds, const std::vector<QRect>& rects, const QRect& area)
{
    TIndexes found;
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (!(rects[i] & bounds & area).isEmpty())
            found.push_back(i);
    return found;
}

} // namespace

TEST(OverlapGridTest, FindsExactlyTheRectanglesMeetingAnArea)
{
    const QRect bounds(0, 0, 200, 100);
    const std::vector<QRect> rects = {
        {10, 10, 20, 20},     // 0
        {0, 0, 200, 100},     // 1: the whole area, in every cell
        {29, 10, 10, 10},     // 2: touches 0's right edge
        {-50, -50, 55, 55},   // 3: mostly beyond the bounds
        {300, 10, 20, 20},    // 4: wholly beyond
        {40, 40, 0, 10},      // 5: no width
        {150, 60, 50, 40},    // 6: in the last cell
        {10, 10, 20, 20},     // 7: 0 again, above it
    };
    const TOverlapGrid grid(bounds, rects);
    const struct {
        const char* Case;
        QRect Area;
        TIndexes Expected;
    } cases[] = {
        {"over the first", {15, 15, 5, 5}, {0, 1, 7}},
        {"one pixel of the first", {29, 19, 1, 1}, {0, 1, 2, 7}},
        {"next to the first", {30, 20, 5, 5}, {1}},
        {"the corner beyond the bounds", {-10, -10, 12, 12}, {1, 3}},
        {"beyond the bounds", {300, 10, 20, 20}, {}},
        {"over the no-width one", {38, 38, 5, 5}, {1}},
        {"the last pixel", {199, 99, 1, 1}, {1, 6}},
        {"everything", {-100, -100, 500, 300}, {0, 1, 2, 3, 6, 7}},
        {"an empty area", {15, 15, 0, 0}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(grid.Meeting(c.Area), c.Expected) << c.Case;
        EXPECT_EQ(MeetingByWalk(bounds, rects, c.Area), c.Expected) << c.Case;
    }
}

TEST(OverlapGridTest, AManyElementPanelGivesWhatAWalkGives)
{
    // Elements of many sizes over cell edges, some reaching out of the panel,
    // some large enough to cover many cells; every element's area asked.
    const QRect bounds(0, 0, 1000, 700);
    std::vector<QRect> rects;
    std::uint32_t seed = 12345;
    const auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % std::uint32_t(n));
    };
    for (int i = 0; i < 1500; ++i) {
        const int big = i % 50 == 0 ? 400 : 60;
        rects.emplace_back(next(1100) - 50, next(800) - 50, next(big) + 1, next(big) + 1);
    }
    const TOverlapGrid grid(bounds, rects);
    for (const QRect& area : rects)
        ASSERT_EQ(grid.Meeting(area), MeetingByWalk(bounds, rects, area)) << area.x() << "," << area.y();
    EXPECT_TRUE(TOverlapGrid(QRect(), rects).Meeting(rects[0]).empty());
    EXPECT_TRUE(TOverlapGrid(bounds, {}).Meeting(bounds).empty());
}
