// The unnormalised face normal (b - a) x (c - a) of a triangle, shared by the
// normal operations so that every path computes the same bits.
#pragma once

#include <cstddef>

inline void faceNormal(const float* positions, const int* t, float f[3])
{
    const float* a = positions + 3 * size_t(t[0]);
    const float* b = positions + 3 * size_t(t[1]);
    const float* c = positions + 3 * size_t(t[2]);
    const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    f[0] = u[1] * v[2] - u[2] * v[1];
    f[1] = u[2] * v[0] - u[0] * v[2];
    f[2] = u[0] * v[1] - u[1] * v[0];
}
