/*
 * Computes smoothed per-vertex normals in three passes: face normals are summed into vertices,
 * then twice each triangle's corner rows are summed back into its corners. Threads fill disjoint
 * power-of-two vertex bands, and the constructor finds the triangle range touching each band.
 */
#include "smoothed_normals.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "face_normal.h"
#include "parallel_bands.h"

namespace {

constexpr int kMinBandVertices = 1 << 14;
constexpr long long kMinChunkTriangles = 1 << 16;
const char* const kIndexOutside = "vertex index out of range";

void addTo(float* rows, int v, const float c[3])
{
    float* r = rows + 3 * size_t(v);
    r[0] += c[0];
    r[1] += c[1];
    r[2] += c[2];
}

}  // namespace

SmoothedNormals::SmoothedNormals(const int* triangles, int m, int n, int threads)
    : triangles_(triangles), n_(n), threads_(meshThreadCount(threads))
{
    // Bands hold 2^shift vertices, with shift the smallest value for which wanted bands cover n.
    // Example: n = 100000 and wanted 6 give shift 15 and four bands, the last ending at 100000.
    const int wanted = bandsFor(n, threads_, kMinBandVertices);
    int shift = 0;  // bands of 2^shift vertices
    while ((static_cast<long long>(wanted) << shift) < n) ++shift;
    const int bandCount = n > 0 ? int(((long long)n + (1LL << shift) - 1) >> shift) : 1;
    bands_.resize(size_t(bandCount));
    for (int b = 0; b < bandCount; ++b) {
        Band& band = bands_[size_t(b)];
        band.first = int(std::min<long long>(n, (long long)b << shift));
        band.end = int(std::min<long long>(n, (long long)(b + 1) << shift));
    }
    // With one band every triangle is scanned, so the index check runs here over all of them.
    if (bandCount == 1) {
        bands_[0].endTriangle = m;
        for (long long i = 0; i < 3LL * m; ++i)
            if (triangles[i] < 0 || triangles[i] >= n) throw kIndexOutside;
        return;
    }
    // Per chunk of triangles: the first and last triangle touching each band.
    const int chunks = bandsFor(m, threads_, kMinChunkTriangles);
    std::vector<std::vector<long long>> lo(static_cast<size_t>(chunks)), hi(static_cast<size_t>(chunks));
    runBands(threads_, chunks, [&](int c) {
        std::vector<long long>& first = lo[size_t(c)];
        std::vector<long long>& last = hi[size_t(c)];
        first.assign(size_t(bandCount), LLONG_MAX);
        last.assign(size_t(bandCount), -1);
        const BandRange r = bandRange(m, chunks, c);
        for (long long i = r.begin; i < r.end; ++i) {
            const int* t = triangles + 3 * i;
            for (int k = 0; k < 3; ++k) {
                if (t[k] < 0 || t[k] >= n) throw kIndexOutside;
                const size_t b = size_t(t[k] >> shift);
                if (last[b] < 0) first[b] = i;
                last[b] = i;
            }
        }
    });
    for (Band& band : bands_) {
        band.firstTriangle = LLONG_MAX;
        band.endTriangle = 0;
    }
    // Merging keeps the lowest first and the highest last + 1. A band no triangle touches gets
    // firstTriangle LLONG_MAX and endTriangle 0, so it scans nothing.
    for (int c = 0; c < chunks; ++c)
        for (int b = 0; b < bandCount; ++b) {
            Band& band = bands_[size_t(b)];
            band.firstTriangle = std::min(band.firstTriangle, lo[size_t(c)][size_t(b)]);
            band.endTriangle = std::max(band.endTriangle, hi[size_t(c)][size_t(b)] + 1);
        }
}

template <class Contribution> void SmoothedNormals::pass(float* out, Contribution contribution) const
{
    runBands(threads_, static_cast<int>(bands_.size()), [&](int b) {
        const Band& band = bands_[size_t(b)];
        // Each band zeroes and writes only its own rows, so no locks are needed; a triangle
        // spanning bands is computed once per band it touches.
        std::memset(out + 3 * size_t(band.first), 0, sizeof(float) * 3 * size_t(band.end - band.first));
        const unsigned span = unsigned(band.end - band.first);
        for (long long i = band.firstTriangle; i < band.endTriangle; ++i) {
            const int* t = triangles_ + 3 * i;
            // Unsigned subtraction wraps indices below first to large values, so one compare tests
            // first <= index < end.
            const bool in0 = unsigned(t[0] - band.first) < span;
            const bool in1 = unsigned(t[1] - band.first) < span;
            const bool in2 = unsigned(t[2] - band.first) < span;
            if (!(in0 || in1 || in2)) continue;
            float c[3];
            contribution(t, c);
            if (in0) addTo(out, t[0], c);
            if (in1) addTo(out, t[1], c);
            if (in2) addTo(out, t[2], c);
        }
    });
}

void SmoothedNormals::compute(const float* positions, float* normals) const
{
    if (n_ <= 0) return;
    pass(normals, [positions](const int* t, float c[3]) { faceNormal(positions, t, c); });
    // A pass cannot write into the rows it reads, so the second pass writes into scratch and the
    // third reads scratch back into normals.
    std::unique_ptr<float[]> scratch(new float[3 * size_t(n_)]);
    auto neighbours = [](const float* rows) {
        return [rows](const int* t, float c[3]) {
            const float* a = rows + 3 * size_t(t[0]);
            const float* b = rows + 3 * size_t(t[1]);
            const float* d = rows + 3 * size_t(t[2]);
            for (int k = 0; k < 3; ++k) c[k] = a[k] + b[k] + d[k];
        };
    };
    pass(scratch.get(), neighbours(normals));
    pass(normals, neighbours(scratch.get()));
}
