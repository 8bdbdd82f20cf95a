/*
 * Checks nv::matrix4::inverse in several ways. It is compared against hand-computed inverses,
 * multiplied back against the identity for general matrices, used to send points through a
 * transform and back, and checked to leave its argument unchanged. Singular inputs (a zero row,
 * equal rows, a zero column, the zero matrix) are expected to give the identity. fromRows fills
 * matrices through m(r, c), and product sums in double before rounding each entry once to float.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "nv_math.h"

namespace {

// Filling through operator()(r, c) keeps the tests independent of how _array orders its entries.
nv::matrix4 fromRows(const float rows[4][4])
{
    nv::matrix4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m(r, c) = rows[r][c];
    return m;
}

// Each entry is summed in double and rounded to float once, so the product adds little error of
// its own to the 1e-4 check.
nv::matrix4 product(const nv::matrix4& a, const nv::matrix4& b)
{
    nv::matrix4 p;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += double(a(r, k)) * b(k, c);
            p(r, c) = static_cast<float>(sum);
        }
    return p;
}

void expectMatrix(const nv::matrix4& actual, const float expectedRows[4][4], float tolerance, const std::string& what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual(r, c), expectedRows[r][c], tolerance) << what << " at (" << r << ", " << c << ")";
}

const float kIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

TEST(MatrixInverse, KnownInverses)
{
    // The voxel-to-world inverse: 1 / 0.48828125 = 2.048 and 125 × 2.048 = 256, while 1 / -2.5 =
    // -0.4 and 40 × 0.4 = 16.
    const struct {
        const char* name;
        float m[4][4];
        float inverse[4][4];
    } cases[] = {
        {"identity", {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}},
         {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {"diagonal", {{2, 0, 0, 0}, {0, 4, 0, 0}, {0, 0, 0.5f, 0}, {0, 0, 0, 1}},
         {{0.5f, 0, 0, 0}, {0, 0.25f, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}}},
        // Voxel to world: pixel 0.48828125 mm, slice step -2.5 mm, origin (-125, -125, 40).
        {"voxel to world",
         {{0.48828125f, 0, 0, -125}, {0, 0.48828125f, 0, -125}, {0, 0, -2.5f, 40}, {0, 0, 0, 1}},
         {{2.048f, 0, 0, 256}, {0, 2.048f, 0, 256}, {0, 0, -0.4f, 16}, {0, 0, 0, 1}}},
        // Zero in (0, 0): solved through a row exchange.
        {"row exchange", {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}},
         {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {"all-zero row", {{1, 2, 3, 4}, {0, 0, 0, 0}, {5, 6, 7, 8}, {0, 0, 0, 1}},
         {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        // Rows 2 and 3 equal: the last pivot is exactly zero.
        {"zero last pivot", {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 1}, {0, 0, 1, 1}},
         {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {"zero matrix", {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
         {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        // No zero row, but column 0 is zero: the first pivot is zero.
        {"zero first column", {{0, 1, 2, 3}, {0, 4, 5, 6}, {0, 7, 8, 10}, {0, 1, 1, 1}},
         {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        // Rows 0 and 1 equal: the pivot of column 1 becomes zero.
        {"zero middle pivot", {{1, 2, 3, 4}, {1, 2, 3, 4}, {0, 0, 1, 2}, {0, 0, 3, 1}},
         {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
    };
    // Every entry of every case is held to an absolute tolerance of 1e-5.
    for (const auto& c : cases) expectMatrix(nv::matrix4::inverse(fromRows(c.m)), c.inverse, 1e-5f, c.name);
}

TEST(MatrixInverse, GeneralMatricesGiveTheIdentityWhenMultipliedBack)
{
    // In the second matrix (0, 0) is 1e-3 while (1, 0) is 7, so elimination has to choose its
    // pivot well to stay accurate.
    const float rows[][4][4] = {
        {{0, 2, -1, 3}, {4, 0, 1, -2}, {1, 1, 0, 5}, {2, -3, 4, 1}},
        {{1e-3f, 5, 0, 0}, {7, 1e-3f, 0, 0}, {0, 0, 0, 3}, {0, 0, 2, 1}},
        {{3, 1, 4, 1}, {5, 9, 2, 6}, {5, 3, 5, 8}, {9, 7, 9, 3}},
    };
    for (const auto& r : rows) {
        const nv::matrix4 m = fromRows(r);
        const nv::matrix4 inv = nv::matrix4::inverse(m);
        expectMatrix(product(m, inv), kIdentity, 1e-4f, "m x inverse");
    }
}

TEST(MatrixInverse, LeavesItsArgumentUnchanged)
{
    const float rows[4][4] = {{0, 2, -1, 3}, {4, 0, 1, -2}, {1, 1, 0, 5}, {2, -3, 4, 1}};
    const nv::matrix4 m = fromRows(rows);
    nv::matrix4 copy = m;
    // The result is dropped; the only question is whether copy is altered, checked exactly entry
    // by entry through _array.
    nv::matrix4::inverse(copy);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(copy._array[i], m._array[i]);
}

TEST(MatrixInverse, TransformsPointsBack)
{
    const float rows[4][4] = {{0.5f, 0, 0, -10}, {0, 0.5f, 0, 20}, {0, 0, 2, -7}, {0, 0, 0, 1}};
    const nv::matrix4 m = fromRows(rows);
    // m sends (10.5, 3.5, 4.5, 1) to (5.25 - 10, 1.75 + 20, 9 - 7, 1) = (-4.75, 21.75, 2, 1); the
    // inverse must bring it back.
    const nv::vec4 world = m * nv::vec4{10.5f, 3.5f, 4.5f, 1};
    const nv::vec4 voxel = nv::matrix4::inverse(m) * world;
    EXPECT_FLOAT_EQ(voxel.x, 10.5f);
    EXPECT_FLOAT_EQ(voxel.y, 3.5f);
    EXPECT_FLOAT_EQ(voxel.z, 4.5f);
    EXPECT_FLOAT_EQ(voxel.w, 1.0f);
}

}  // namespace
