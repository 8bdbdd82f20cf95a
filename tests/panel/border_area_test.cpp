// The panel's and the dialog's area for every border: exact for ordinary
// borders, held at the limit beyond it, never out of int's range.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "border_area.h"

namespace {

// One parameter row: the border given to borderArea and the border it must lay the area out with.
// The two are equal up to kBorderLimit in size; beyond that the border is held at kBorderLimit or
// -kBorderLimit.
struct BorderCase {
    int border;
    int held;  // the border the area is laid out with
};

class BorderAreas : public testing::TestWithParam<BorderCase> {};

TEST_P(BorderAreas, AreInsetByTheBorderHeldWithinTheLimit)
{
    const BorderCase& c = GetParam();
    // With a large held border, INT_MAX by INT_MIN makes w - 2 * held leave int's range, so the
    // expected values below are worked out in int64_t.
    for (const auto& [w, h] : {std::pair{1024, 900}, std::pair{0, 0}, std::pair{INT_MAX, INT_MIN}}) {
        const BorderArea area = borderArea(w, h, c.border);
        EXPECT_EQ(area.frame.x, c.held);
        EXPECT_EQ(area.frame.y, c.held);
        // The window is inset by the held border on both sides, then clamped to plus or minus
        // kAreaLimit. For example, 1024 - 2 * 25 = 974.
        const int64_t width = std::clamp<int64_t>(int64_t{w} - 2 * int64_t{c.held}, -kAreaLimit, kAreaLimit);
        const int64_t height = std::clamp<int64_t>(int64_t{h} - 2 * int64_t{c.held}, -kAreaLimit, kAreaLimit);
        EXPECT_EQ(area.frame.w, width) << w << " x " << h;
        EXPECT_EQ(area.frame.h, height) << w << " x " << h;
        // The column limit is the height less 80, clamped again. In the ordinary case this is 850
        // - 80 = 770.
        EXPECT_EQ(area.columnLimit, std::clamp<int64_t>(height - 80, -kAreaLimit, kAreaLimit));
        // Room for the sums a layout makes over the area.
        EXPECT_LE(std::abs(int64_t{area.frame.x}) + std::abs(int64_t{area.frame.w}), INT_MAX / 64);
    }
}

// The cases sit at, just inside and just beyond kBorderLimit, 2^30 and int's extremes, in both
// signs, each with the border it must be held to.
INSTANTIATE_TEST_SUITE_P(
    Borders, BorderAreas,
    testing::Values(BorderCase{0, 0}, BorderCase{25, 25}, BorderCase{-25, -25}, BorderCase{500, 500},
                    BorderCase{kBorderLimit, kBorderLimit}, BorderCase{-kBorderLimit, -kBorderLimit},
                    BorderCase{kBorderLimit + 1, kBorderLimit}, BorderCase{-kBorderLimit - 1, -kBorderLimit},
                    BorderCase{(1 << 30) - 1, kBorderLimit}, BorderCase{1 << 30, kBorderLimit},
                    BorderCase{-(1 << 30), -kBorderLimit}, BorderCase{-(1 << 30) - 1, -kBorderLimit},
                    BorderCase{INT_MAX - 1, kBorderLimit}, BorderCase{INT_MAX, kBorderLimit},
                    BorderCase{INT_MIN + 1, -kBorderLimit}, BorderCase{INT_MIN, -kBorderLimit}));

// 1024 - 2 * 25 = 974 wide, 900 - 50 = 850 high, and a column limit of 850 - 80 = 770.
TEST(BorderArea, OrdinaryBordersGiveTheExactRectangles)
{
    const BorderArea area = borderArea(1024, 900, 25);
    EXPECT_EQ(area.frame.x, 25);
    EXPECT_EQ(area.frame.y, 25);
    EXPECT_EQ(area.frame.w, 974);
    EXPECT_EQ(area.frame.h, 850);
    EXPECT_EQ(area.columnLimit, 770);
}

}  // namespace
