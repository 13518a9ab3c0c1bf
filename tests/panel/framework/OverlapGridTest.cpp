// The grid that finds the rectangles meeting an area: exactly those, each
// once, in their order, however they lie against the grid's cells and the
// bounds; and what a covering rectangle hides, left out but for the
// covering one itself.
#include "panel/framework/OverlapGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The rectangles put in bottom first, none covering.
TOverlapGrid GridOf(const QRect& bounds, const std::vector<QRect>& rects)
{
    TOverlapGrid grid(bounds, rects.size());
    for (std::size_t i = 0; i < rects.size(); ++i)
        grid.Add(i, rects[i], false);
    return grid;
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
    const TOverlapGrid grid = GridOf(bounds, rects);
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
    const TOverlapGrid grid = GridOf(bounds, rects);
    for (const QRect& area : rects)
        ASSERT_EQ(grid.Meeting(area), MeetingByWalk(bounds, rects, area)) << area.x() << "," << area.y();
    EXPECT_TRUE(GridOf(QRect(), rects).Meeting(rects[0]).empty());
    EXPECT_TRUE(GridOf(bounds, {}).Meeting(bounds).empty());
}

// Copies stacked on spots, put in bottom first as pictures are taken or in
// another order: a query finds the top of each stack it meets, and with the
// top left out what that top hides. Whatever meets an area and is not found
// lies within a covering rectangle found above it.
TEST(OverlapGridTest, ACoveringRectangleHidesWhatLiesBelowItWithinIt)
{
    const QRect bounds(0, 0, 400, 300);
    std::vector<QRect> rects;
    std::vector<bool> covers;
    constexpr int Depth = 500;
    for (int i = 0; i < Depth; ++i)
        for (const QRect spot : {QRect(20, 20, 30, 20), QRect(40, 30, 30, 20), QRect(380, 280, 40, 40)}) {
            rects.push_back(spot);
            covers.push_back(i % 100 != 7);   // now and then one that paints only part of itself
        }
    rects.push_back({30, 25, 10, 10});   // over the first two stacks, within neither
    covers.push_back(true);
    rects.push_back({0, 0, 400, 300});   // under everything but, put in last
    covers.push_back(false);
    const std::size_t n = rects.size();

    const struct {
        const char* Case;
        std::vector<std::size_t> Order;
        // Whether one left out gives back only the one beneath it: put in
        // top first, the top hides each copy as it comes.
        bool FewWithout;
    } orders[] = {
        {"bottom first", [n] {
             std::vector<std::size_t> order;
             for (std::size_t i = 0; i < n; ++i)
                 order.push_back(i);
             return order;
         }(),
         true},
        {"top first", [n] {
             std::vector<std::size_t> order;
             for (std::size_t i = n; i-- > 0;)
                 order.push_back(i);
             return order;
         }(),
         false},
    };
    for (const auto& order : orders) {
        TOverlapGrid grid(bounds, n);
        for (const std::size_t i : order.Order)
            grid.Add(i, rects[i], covers[i]);
        for (std::size_t without : {TOverlapGrid::None, std::size_t(3 * 499), std::size_t(3 * 250 + 1)}) {
            for (std::size_t a = 0; a < n; a += 37) {
                const QRect area = rects[a];
                const std::vector<std::size_t> found = grid.Meeting(area, without);
                // The tops of the stacks it meets, the small one, the ground, and what the one left out hides.
                if (without == TOverlapGrid::None || order.FewWithout) {
                    ASSERT_LE(found.size(), 6u) << order.Case << ", area " << a << ", without " << without;
                }
                for (const std::size_t i : MeetingByWalk(bounds, rects, area)) {
                    if (i == without || std::binary_search(found.begin(), found.end(), i))
                        continue;
                    const bool hidden = std::any_of(found.begin(), found.end(), [&](std::size_t j) {
                        return j > i && covers[j] && (rects[j] & bounds).contains(rects[i] & bounds);
                    });
                    ASSERT_TRUE(hidden) << order.Case << ": " << i << " in area " << a << ", without " << without;
                }
                for (const std::size_t i : found)
                    ASSERT_TRUE(i != without && (rects[i] & bounds).intersects(area & bounds));
            }
        }
        // The top copy of the first stack left out: the copy beneath it shows.
        const std::vector<std::size_t> found = grid.Meeting(rects[3 * 499], 3 * 499);
        EXPECT_TRUE(std::binary_search(found.begin(), found.end(), std::size_t(3 * 498))) << order.Case;
    }
}
