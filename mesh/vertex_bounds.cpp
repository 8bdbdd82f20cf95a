/*
 * Centers and rescales vertex positions stored as xyz triples using per-axis bounds, and prints
 * three spaces per indentation level.
 */
#include <algorithm>
#include <iostream>

#include "loader_3ds.h"

namespace {

// Per axis lo and hi, starting from 1e6 and -1e6.
void axisBounds(const float* xyz, int n, float lo[3], float hi[3])
{
    for (int a = 0; a < 3; ++a) {
        lo[a] = 1e6f;
        hi[a] = -1e6f;
    }
    for (int i = 0; i < n; ++i)
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], xyz[3 * i + a]);
            hi[a] = std::max(hi[a], xyz[3 * i + a]);
        }
}

}  // namespace

void centerVertices(float* xyz, int n)
{
    if (n <= 0) return;
    float lo[3], hi[3];
    axisBounds(xyz, n, lo, hi);
    for (int i = 0; i < n; ++i)
        for (int a = 0; a < 3; ++a) xyz[3 * i + a] -= (lo[a] + hi[a]) * 0.5f;
}

void scaleVertices(float* xyz, int n, float size)
{
    float lo[3], hi[3];
    axisBounds(xyz, std::max(n, 0), lo, hi);
    const float largest = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    // largest is the box's longest side, so after scaling that side measures size.
    const float factor = size / largest;
    for (int i = 0; i < n; ++i)
        for (int a = 0; a < 3; ++a) xyz[3 * i + a] *= factor;
}

void printIndent(int depth)
{
    for (int i = 0; i < depth; ++i) std::cout << "   ";
}
