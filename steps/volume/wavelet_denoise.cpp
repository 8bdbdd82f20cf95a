#include "wavelet_denoise.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

constexpr int kBands = 5;
// Columns filtered together in the column pass.
constexpr unsigned kStrip = 32;

// Index i mirrored into [0, n): -k is k, n - 1 + k is n - 1 - k, repeated as needed.
inline unsigned mirror(long i, unsigned n)
{
    if (n == 1) return 0;
    const long period = 2 * (long(n) - 1);
    long m = i % period;
    if (m < 0) m += period;
    return static_cast<unsigned>(m > long(n) - 1 ? period - m : m);
}

inline float smooth(float centre, float left, float right)
{
    const float t = 2 * centre + left + right;
    return t * 0.25f;
}

// d := s filtered along each row with holes of h.
void rowPass(const float* s, float* d, unsigned w, unsigned height, unsigned h)
{
    const unsigned innerBegin = std::min(h, w);
    const unsigned innerEnd = w > h ? std::max(w - h, innerBegin) : innerBegin;
    for (unsigned y = 0; y < height; ++y) {
        const float* sr = s + size_t(y) * w;
        float* dr = d + size_t(y) * w;
        for (unsigned x = 0; x < innerBegin; ++x)
            dr[x] = smooth(sr[x], sr[mirror(long(x) - h, w)], sr[mirror(long(x) + h, w)]);
        for (unsigned x = innerBegin; x < innerEnd; ++x) dr[x] = smooth(sr[x], sr[x - h], sr[x + h]);
        for (unsigned x = innerEnd; x < w; ++x)
            dr[x] = smooth(sr[x], sr[mirror(long(x) - h, w)], sr[mirror(long(x) + h, w)]);
    }
}

// d filtered in place along each column with holes of h, a strip of columns at a time.
void columnPass(float* d, unsigned w, unsigned height, unsigned h, float* strip)
{
    for (unsigned x0 = 0; x0 < w; x0 += kStrip) {
        const unsigned n = std::min(kStrip, w - x0);
        for (unsigned y = 0; y < height; ++y) std::copy_n(d + size_t(y) * w + x0, n, strip + size_t(y) * kStrip);
        for (unsigned y = 0; y < height; ++y) {
            const float* c = strip + size_t(y) * kStrip;
            const float* up = strip + size_t(mirror(long(y) - h, height)) * kStrip;
            const float* down = strip + size_t(mirror(long(y) + h, height)) * kStrip;
            float* out = d + size_t(y) * w + x0;
            for (unsigned k = 0; k < n; ++k) out[k] = smooth(c[k], up[k], down[k]);
        }
    }
}

// The largest float not above c, so that float v > it exactly when double v > c.
float floatBelow(double c)
{
    const float f = static_cast<float>(c);
    return static_cast<double>(f) > c ? std::nextafter(f, -1e30f) : f;
}

struct BandEdges {
    float edge[4];
    BandEdges() : edge{floatBelow(0.2), floatBelow(0.4), floatBelow(0.6), floatBelow(0.8)} {}
    int band(float v) const { return (v > edge[0]) + (v > edge[1]) + (v > edge[2]) + (v > edge[3]); }
};

// s := s - d (the detail band); returns the noise sigma of each band of d.
void detailAndNoise(float* s, const float* d, size_t n, float limit, const BandEdges& edges, float sigma[kBands])
{
    for (size_t i = 0; i < n; ++i) s[i] = s[i] - d[i];

    // Only details strictly within the limit count, each in the band of its
    // smoothed value. A chunk at a time: first every sample's bin (the band, or
    // kBands for a detail beyond the limit) in vector code, then the squares
    // summed in double into four interleaved sets of bins.
    constexpr size_t kChunk = 2048;
    constexpr int kLanes = 4, kBins = kBands + 1;
    int bin[kChunk];
    double sum[kLanes][kBins] = {};
    long count[kLanes][kBins] = {};
    const float e0 = edges.edge[0], e1 = edges.edge[1], e2 = edges.edge[2], e3 = edges.edge[3];
    for (size_t start = 0; start < n; start += kChunk) {
        const size_t m = std::min(kChunk, n - start);
        const float* e = s + start;
        const float* v = d + start;
        for (size_t j = 0; j < m; ++j) {
            const int band = (v[j] > e0) + (v[j] > e1) + (v[j] > e2) + (v[j] > e3);
            bin[j] = (-limit < e[j] && e[j] < limit) ? band : kBands;
        }
        size_t j = 0;
        for (; j + kLanes <= m; j += kLanes)
            for (int lane = 0; lane < kLanes; ++lane) {
                const double x = e[j + lane];
                sum[lane][bin[j + lane]] += x * x;
                ++count[lane][bin[j + lane]];
            }
        for (; j < m; ++j) {
            const double x = e[j];
            sum[0][bin[j]] += x * x;
            ++count[0][bin[j]];
        }
    }
    for (int b = 0; b < kBands; ++b) {
        const double total = (sum[0][b] + sum[1][b]) + (sum[2][b] + sum[3][b]);
        const long taken = count[0][b] + count[1][b] + count[2][b] + count[3][b];
        sigma[b] = static_cast<float>(std::sqrt(total / double(taken + 1)));
    }
}

// Shrinks the detail band s by the thresholds of d's bands, and adds it into
// acc when Accumulate. The band's threshold is picked by selects, so the loop
// vectorises: the edges rise, the last one exceeded wins.
template <bool Accumulate>
void shrink(float* s, const float* d, float* acc, size_t n, const float threshold[kBands], float attenuation,
            const BandEdges& edges)
{
    const float t0 = threshold[0], t1 = threshold[1], t2 = threshold[2], t3 = threshold[3], t4 = threshold[4];
    const float c0 = t0 - t0 * attenuation, c1 = t1 - t1 * attenuation, c2 = t2 - t2 * attenuation,
                c3 = t3 - t3 * attenuation, c4 = t4 - t4 * attenuation;
    const float e0 = edges.edge[0], e1 = edges.edge[1], e2 = edges.edge[2], e3 = edges.edge[3];
    for (size_t i = 0; i < n; ++i) {
        const float v = d[i];
        float t = t0, c = c0;
        t = v > e0 ? t1 : t;
        c = v > e0 ? c1 : c;
        t = v > e1 ? t2 : t;
        c = v > e1 ? c2 : c;
        t = v > e2 ? t3 : t;
        c = v > e2 ? c3 : c;
        t = v > e3 ? t4 : t;
        c = v > e3 ? c4 : c;
        const float x = s[i];
        const float inside = x * attenuation;
        const float below = x + c, above = x - c;
        float r = inside;
        r = x > t ? above : r;
        r = x < -t ? below : r;
        s[i] = r;
        if (Accumulate) acc[i] += r;
    }
}

}  // namespace

void waveletDenoise(float** buffers, unsigned width, unsigned height, float factor, double attenuation,
                    unsigned levels)
{
    if (!buffers || width == 0 || height == 0 || levels == 0) return;
    const size_t n = size_t(width) * height;
    const float a = static_cast<float>(attenuation);
    const BandEdges edges;
    std::vector<float> strip(size_t(kStrip) * height);
    float* image = buffers[0];
    float* source = image;
    for (unsigned l = 0; l < levels; ++l) {
        float* d = (l % 2 == 0) ? buffers[1] : buffers[2];
        const unsigned hole = l < 31 ? 1u << l : 1u << 31;
        rowPass(source, d, width, height, hole);
        columnPass(d, width, height, hole, strip.data());

        const float limit = static_cast<float>(std::exp(-2.6 * std::sqrt(double(l + 1))) * 0.078125 * 0.8002 /
                                               0.07427357821433388);
        float sigma[kBands];
        detailAndNoise(source, d, n, limit, edges, sigma);
        float threshold[kBands];
        for (int b = 0; b < kBands; ++b) threshold[b] = sigma[b] * factor;
        if (l == 0)
            shrink<false>(source, d, nullptr, n, threshold, a, edges);
        else
            shrink<true>(source, d, image, n, threshold, a, edges);
        source = d;
    }
    for (size_t i = 0; i < n; ++i) image[i] += source[i];
}
