/*
 * Inverts a 4x4 matrix by elimination on the augmented rows [m | I], using scaled partial
 * pivoting: each row's candidate pivot is weighed against the row's largest absolute entry. Rows
 * are swapped as pointers, not copied. A zero row or a zero pivot makes the function return the
 * identity instead of an inverse.
 */
#include <algorithm>
#include <cmath>
#include <utility>

#include "nv_math.h"

namespace nv {

matrix4 matrix4::inverse(const matrix4& m)
{
    const matrix4 identity;
    float work[4][8];
    float* row[4];
    float scale[4];

    for (int i = 0; i < 4; ++i) {
        row[i] = work[i];
        for (int c = 0; c < 4; ++c) {
            work[i][c] = m(i, c);
            work[i][4 + c] = (i == c) ? 1.0f : 0.0f;
        }
    }
    for (int i = 0; i < 4; ++i) {
        float s = 0.0f;
        for (int c = 0; c < 4; ++c) s = std::max(s, std::fabs(row[i][c]));
        // A row whose entries are all zero makes m singular.
        if (s == 0.0f) return identity;
        scale[i] = s;
    }

    for (int j = 0; j < 4; ++j) {
        // The last column has no rows below the diagonal to choose a pivot from.
        if (j < 3) {
            int best = j;
            // A candidate is weighed by its row's scale, so size alone does not win: row (1, 1000)
            // weighs 0.001 against row (0.5, 1)'s 0.5.
            float bestValue = std::fabs(row[j][j] / scale[j]);
            for (int i = j + 1; i < 4; ++i) {
                const float value = std::fabs(row[i][j] / scale[i]);
                if (value > bestValue) {
                    bestValue = value;
                    best = i;
                }
            }
            if (best != j) {
                std::swap(row[j], row[best]);
                std::swap(scale[j], scale[best]);
            }
        }
        // A zero pivot (the column is zero from here down): singular.
        if (row[j][j] == 0.0f) return identity;
        for (int i = j + 1; i < 4; ++i) {
            const float f = row[i][j];
            row[i][j] = 0.0f;
            // Subtracting f / pivot times the pivot row clears column j below the diagonal, across
            // every later column, the right half included.
            for (int k = j + 1; k < 8; ++k) row[i][k] = row[i][k] - row[j][k] * (f / row[j][j]);
        }
    }

    // Back substitution clears the entries above each pivot, last column first, and leaves the
    // diagonal unnormalised.
    for (int j = 3; j > 0; --j) {
        for (int i = j - 1; i >= 0; --i) {
            const float f = row[i][j];
            for (int k = i + 1; k < 8; ++k) row[i][k] = row[i][k] - row[j][k] * (f / row[j][j]);
        }
    }

    matrix4 result;
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c) result(i, c) = row[i][4 + c] / row[i][i];
    return result;
}

}  // namespace nv
