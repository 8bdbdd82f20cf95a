/*
 * Clamps the border, takes it off both sides in 64-bit arithmetic and clamps each size, so no int
 * input overflows.
 */
#include "border_area.h"

#include <algorithm>
#include <cstdint>

namespace {

int withinArea(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, -kAreaLimit, kAreaLimit));
}

}  // namespace

BorderArea borderArea(int width, int height, int border)
{
    const int b = std::clamp(border, -kBorderLimit, kBorderLimit);
    // For example, width 800 and border 10 give w = 780.
    const int64_t w = int64_t{width} - 2 * int64_t{b};
    const int64_t h = int64_t{height} - 2 * int64_t{b};
    return BorderArea{nv::Rect{b, b, withinArea(w), withinArea(h)}, withinArea(h - 80)};
}
