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
    double sum[kBands] = {0, 0, 0, 0, 0};
    long count[kBands] = {0, 0, 0, 0, 0};
    for (size_t i = 0; i < n; ++i) {
        const float e = s[i] - d[i];
        s[i] = e;
        const bool small = -limit < e && e < limit;
        const int b = edges.band(d[i]);
        count[b] += small;
        sum[b] += small ? double(e) * double(e) : 0.0;
    }
    for (int b = 0; b < kBands; ++b) sigma[b] = static_cast<float>(std::sqrt(sum[b] / double(count[b] + 1)));
}

// Shrinks the detail band s by the thresholds of d's bands; adds it into acc when given.
void shrink(float* s, const float* d, float* acc, size_t n, const float threshold[kBands],
            const float attenuation, const BandEdges& edges)
{
    float cut[kBands];
    for (int b = 0; b < kBands; ++b) cut[b] = threshold[b] - threshold[b] * attenuation;
    for (size_t i = 0; i < n; ++i) {
        const int b = edges.band(d[i]);
        const float t = threshold[b];
        const float x = s[i];
        const float r = x < -t ? x + cut[b] : (x > t ? x - cut[b] : x * attenuation);
        s[i] = r;
        if (acc) acc[i] += r;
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
        shrink(source, d, l == 0 ? nullptr : image, n, threshold, a, edges);
        source = d;
    }
    for (size_t i = 0; i < n; ++i) image[i] += source[i];
}
