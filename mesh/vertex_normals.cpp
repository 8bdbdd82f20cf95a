/*
 * Computes per-vertex normal rows (three floats each) from index triples. Face normals are summed
 * into their corners, either weighted by area or unit per face and then normalized. Two smoothing
 * passes replace each row with sums of the old rows of neighbouring corners. Every entry point
 * zeroes all n output rows, and the smoothing passes read the old values from a copy first.
 * Triangle indices must lie in [0, n).
 */
#include "vertex_normals.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Cross product (b - a) x (c - a): its length is twice the triangle's area and its direction
// follows the corner order; a=(0,0,0), b=(1,0,0), c=(0,1,0) gives (0,0,1).
void faceNormal(const float* positions, const int* t, float f[3])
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

void addRow(float* rows, int i, const float v[3])
{
    float* r = rows + 3 * size_t(i);
    r[0] += v[0];
    r[1] += v[1];
    r[2] += v[2];
}

// A mesh without points may hand over no rows at all.
void zeroRows(float* rows, int n) { std::fill_n(rows, 3 * size_t(n), 0.0f); }

void normalizeRows(float* rows, int n)
{
    for (int i = 0; i < n; ++i) normalizeVector(rows + 3 * size_t(i));
}

// Zeroes the rows, then for each triangle adds spread(copy rows a, b, c) to its corners.
template <class Spread> void spreadOverTriangles(int n, const int* triangles, int m, float* normals, Spread spread)
{
    // Rows are read from this copy because the output is zeroed and summed in place, and reading
    // it directly would mix in sums from earlier triangles.
    const std::vector<float> copy(normals, normals + 3 * size_t(n));
    zeroRows(normals, n);
    for (int i = 0; i < m; ++i) {
        const int* t = triangles + 3 * size_t(i);
        const float* a = &copy[3 * size_t(t[0])];
        const float* b = &copy[3 * size_t(t[1])];
        const float* c = &copy[3 * size_t(t[2])];
        float toA[3], toB[3], toC[3];
        spread(a, b, c, toA, toB, toC);
        addRow(normals, t[0], toA);
        addRow(normals, t[1], toB);
        addRow(normals, t[2], toC);
    }
}

// Each triangle's face normal (unit length when asked) added to its three corners.
void addFaceNormals(const float* positions, int n, const int* triangles, int m, float* normals, bool unit)
{
    zeroRows(normals, n);
    for (int i = 0; i < m; ++i) {
        const int* t = triangles + 3 * size_t(i);
        float f[3];
        faceNormal(positions, t, f);
        if (unit) normalizeVector(f);
        addRow(normals, t[0], f);
        addRow(normals, t[1], f);
        addRow(normals, t[2], f);
    }
}

}  // namespace

void accumulateFaceNormals(const float* positions, int n, const int* triangles, int m, float* normals)
{
    // Unnormalized face normals, so each adjacent triangle weighs in by its area.
    addFaceNormals(positions, n, triangles, m, normals, false);
}

void sumTriangleNeighbours(int n, const int* triangles, int m, float* normals)
{
    spreadOverTriangles(n, triangles, m, normals,
                        [](const float* a, const float* b, const float* c, float* toA, float* toB, float* toC) {
                            // A vertex in k triangles counts its own old row k times.
                            for (int k = 0; k < 3; ++k) toA[k] = toB[k] = toC[k] = a[k] + b[k] + c[k];
                        });
}

void normalizeVector(float v[3])
{
    // The 1e-6 floor on the squared length makes a zero vector divide by 0.001 and stay zero; (3,
    // 4, 0) divides by 5 to (0.6, 0.8, 0).
    const float d = std::sqrt(std::max(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 1e-6f));
    v[0] /= d;
    v[1] /= d;
    v[2] /= d;
}

void sumNeighbourCornersNormalized(int n, const int* triangles, int m, float* normals)
{
    spreadOverTriangles(n, triangles, m, normals,
                        [](const float* a, const float* b, const float* c, float* toA, float* toB, float* toC) {
                            for (int k = 0; k < 3; ++k) {
                                // A corner takes only the other two corners, so a neighbour
                                // sharing two triangles is counted twice.
                                toA[k] = b[k] + c[k];
                                toB[k] = a[k] + c[k];
                                toC[k] = a[k] + b[k];
                            }
                        });
    normalizeRows(normals, n);
}

void accumulateUnitFaceNormals(const float* positions, int n, const int* triangles, int m, float* normals)
{
    // Each triangle adds the same weight whatever its size, then the sums are normalized.
    addFaceNormals(positions, n, triangles, m, normals, true);
    normalizeRows(normals, n);
}
