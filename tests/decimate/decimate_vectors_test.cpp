#include <gtest/gtest.h>

#include <cmath>

#include "mesh_decimate.h"

namespace {

TEST(DecimateVectors, NormalizeClampsShortLengths)
{
    float v[3] = {3, 4, 0};
    normalizeClamped(v);
    EXPECT_FLOAT_EQ(v[0], 0.6f);
    EXPECT_FLOAT_EQ(v[1], 0.8f);
    // Length 1e-4 counts as 1e-3: the vector comes out 0.1 long.
    float shortOne[3] = {0, 1e-4f, 0};
    normalizeClamped(shortOne);
    EXPECT_FLOAT_EQ(shortOne[1], 0.1f);
    float zero[3] = {0, 0, 0};
    normalizeClamped(zero);
    EXPECT_EQ(zero[0], 0.0f);
    EXPECT_EQ(zero[1], 0.0f);
    EXPECT_EQ(zero[2], 0.0f);
}

TEST(DecimateVectors, TriangleNormalFollowsTheWinding)
{
    const float a[3] = {1, 1, 2}, b[3] = {3, 1, 2}, c[3] = {1, 5, 2};
    float n[3];
    triangleNormal(a, b, c, n);
    EXPECT_FLOAT_EQ(n[0], 0);
    EXPECT_FLOAT_EQ(n[1], 0);
    EXPECT_FLOAT_EQ(n[2], 1);
    triangleNormal(a, c, b, n);
    EXPECT_FLOAT_EQ(n[2], -1);
    // Three points on a line: no direction, zero normal.
    const float d[3] = {5, 1, 2};
    triangleNormal(a, b, d, n);
    EXPECT_EQ(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 0.0f);
}

TEST(DecimateVectors, CornerCosineIsTheAngleAtTheFirstPoint)
{
    const float a[3] = {0, 0, 0}, x[3] = {2, 0, 0}, y[3] = {0, 7, 0}, back[3] = {-1, 0, 0};
    EXPECT_NEAR(cornerCosine(a, x, y), 0.0f, 1e-7);
    EXPECT_NEAR(cornerCosine(a, x, back), -1.0f, 1e-6);
    const float sixty[3] = {0.5f, std::sqrt(3.0f) / 2, 0};
    EXPECT_NEAR(cornerCosine(a, x, sixty), 0.5f, 1e-6);
    // The angle does not depend on the lengths of the two sides.
    const float far[3] = {50, 0, 0};
    EXPECT_NEAR(cornerCosine(a, far, sixty), 0.5f, 1e-6);
}

}  // namespace
