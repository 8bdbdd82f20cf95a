/*
 * Checks waveletDenoise two ways: against referenceDenoise, a sample-by-sample version of the same
 * steps, and against properties that must hold (factor zero returns the input, a flat image stays,
 * noise shrinks while the mean stays, oversized level counts stay in bounds, zero levels or zero
 * width do nothing). Each Image holds three float buffers: buffer 0 carries the image in and the
 * result out, and buffers 1 and 2 are work space. The work buffers start filled with a junk value,
 * so a result that read them before writing would differ. referenceDenoise smooths into buffers 1
 * and 2 in turn, keeps the difference as detail, shrinks it against a noise estimate and sums
 * everything back into buffer 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "wavelet_denoise.h"

namespace {

// Three buffers of w*h samples each, handed to the denoiser as one float** through pointers().
struct Image {
    unsigned w, h;
    std::vector<float> b[3];
    Image(unsigned width, unsigned height) : w(width), h(height)
    {
        for (auto& buffer : b) buffer.assign(size_t(w) * h, -12345.0f);  // work buffers start dirty
    }
    // Reloads ptr on every call, because a copied Image (as in the level-overflow test) would
    // otherwise still hold pointers into the source's buffers.
    float** pointers()
    {
        ptr[0] = b[0].data();
        ptr[1] = b[1].data();
        ptr[2] = b[2].data();
        return ptr;
    }
    float* ptr[3];
};

// Deterministic noise in [-1, 1].
float noise(unsigned x, unsigned y, uint32_t seed)
{
    // Mixes the coordinates and the seed into one word, then folds r % 2001 (0..2000) onto -1..1
    // in steps of 0.001.
    uint32_t r = (x * 73856093u) ^ (y * 19349663u) ^ (seed * 83492791u);
    r ^= r >> 13;
    r *= 0x5bd1e995u;
    r ^= r >> 15;
    return (static_cast<float>(r % 2001) - 1000.0f) / 1000.0f;
}

// A ramp, an edge and small noise.
float sample(unsigned x, unsigned y, uint32_t seed)
{
    // Example: x=10, y=5 gives 0.1 - 0.1 + 0.7 = 0.7, plus up to ±0.05 of noise; the step along x
    // == y gives the denoiser an edge to keep.
    return 0.01f * x - 0.02f * y + (x > y ? 0.7f : 0.0f) + 0.05f * noise(x, y, seed);
}

// The denoiser written out plainly, sample by sample.
unsigned mirrored(long i, unsigned n)
{
    // Reflects an index into 0..n-1 as often as needed, because h can exceed the side. Example:
    // n=5, i=13 becomes -5, then 5, then 3; n=1 always gives 0.
    while (i < 0 || i > long(n) - 1) {
        if (i < 0) i = -i;
        if (i > long(n) - 1) i = 2 * (long(n) - 1) - i;
        if (n == 1) return 0;
    }
    return unsigned(i);
}

// Per level: smooth s into d with a 1-2-1 kernel whose taps are h = 2^l apart, first along rows
// and then along columns. Then replace s with the detail s - d, estimate the noise per brightness
// band and shrink the detail. The result is the sum of all shrunk details plus the last smooth
// image.
void referenceDenoise(float** B, unsigned W, unsigned H, float F, double a, unsigned L)
{
    const float att = static_cast<float>(a);
    std::vector<float> t(std::max(W, H));
    float* s = B[0];
    for (unsigned l = 0; l < L; ++l) {
        // Smoothed images alternate between buffers 1 and 2, so the level that reads one buffer as
        // s writes the other as d.
        float* d = (l % 2 == 0) ? B[1] : B[2];
        const long h = 1L << l;
        for (unsigned y = 0; y < H; ++y) {
            // t holds one row (or, below, one column) so the pass does not read samples it has
            // already overwritten; its size max(W, H) fits either.
            for (unsigned x = 0; x < W; ++x)
                t[x] = 2 * s[y * W + x] + s[y * W + mirrored(long(x) - h, W)] + s[y * W + mirrored(long(x) + h, W)];
            for (unsigned x = 0; x < W; ++x) d[y * W + x] = t[x] * 0.25f;
        }
        for (unsigned x = 0; x < W; ++x) {
            for (unsigned y = 0; y < H; ++y)
                t[y] = 2 * d[y * W + x] + d[mirrored(long(y) - h, H) * W + x] + d[mirrored(long(y) + h, H) * W + x];
            for (unsigned y = 0; y < H; ++y) d[y * W + x] = t[y] * 0.25f;
        }
        const size_t n = size_t(W) * H;
        // s now holds this level's detail: in buffer 0 at level 0, in the previous smooth buffer
        // after that.
        for (size_t i = 0; i < n; ++i) s[i] = s[i] - d[i];
        // C falls with the level through exp(-2.6*sqrt(l+1)); only detail samples inside (-C, C)
        // count towards the noise estimate.
        const float C = static_cast<float>(std::exp(-2.6 * std::sqrt(double(l + 1))) * 0.078125 * 0.8002 /
                                           0.07427357821433388);
        double sum[5] = {0, 0, 0, 0, 0};
        long count[5] = {0, 0, 0, 0, 0};
        // Bands split the smoothed value at 0.2 steps: 0.5 gives band 2, 0.9 band 4, anything up
        // to 0.2 (negative values too) band 0.
        auto band = [](double v) { return v > 0.8 ? 4 : v > 0.6 ? 3 : v > 0.4 ? 2 : v > 0.2 ? 1 : 0; };
        for (size_t i = 0; i < n; ++i) {
            const float e = s[i];
            if (-C < e && e < C) {
                ++count[band(d[i])];
                sum[band(d[i])] += double(e) * e;
            }
        }
        float sigma[5];
        // The +1 keeps an empty band from dividing by zero; it then gets sigma 0.
        for (int b = 0; b < 5; ++b) sigma[b] = static_cast<float>(std::sqrt(sum[b] / (count[b] + 1)));
        for (size_t i = 0; i < n; ++i) {
            // Soft threshold with a floor: beyond ±T the value moves T*(1-att) toward zero, inside
            // it is scaled by att. Example T=1, att=0.25: 3 becomes 2.25, -2 becomes -1.25, 0.5
            // becomes 0.125.
            const float T = sigma[band(d[i])] * F;
            float x = s[i];
            if (x < -T)
                x = x + (T - T * att);
            else if (x > T)
                x = x - (T - T * att);
            else
                x = x * att;
            s[i] = x;
            // At level 0 the detail already sits in buffer 0; later details live in work buffers
            // and must be added in.
            if (l >= 1) B[0][i] += x;
        }
        s = d;
    }
    // The coarsest smooth image is added last, which completes the sum.
    for (size_t i = 0; i < size_t(W) * H; ++i) B[0][i] += s[i];
}

TEST(WaveletDenoise, AgreesWithThePlainFormulasInEveryBuffer)
{
    const struct {
        unsigned w, h;
        float factor;
        double attenuation;
        unsigned levels;
    } cases[] = {
        {16, 16, 130.0f, 0.0, 3},  {33, 20, 2.0f, 0.25, 3},  {70, 9, 1.0f, 0.5, 2},
        {64, 64, 0.5f, 0.0, 1},    {40, 48, 3.0f, 0.1, 4},   {5, 7, 1.5f, 0.0, 2},
    };
    for (const auto& c : cases) {
        Image fast(c.w, c.h), plain(c.w, c.h);
        // Both copies get identical input, seeded by the width so each case sees different noise.
        for (unsigned y = 0; y < c.h; ++y)
            for (unsigned x = 0; x < c.w; ++x) fast.b[0][y * c.w + x] = plain.b[0][y * c.w + x] = sample(x, y, c.w);
        waveletDenoise(fast.pointers(), c.w, c.h, c.factor, c.attenuation, c.levels);
        referenceDenoise(plain.pointers(), c.w, c.h, c.factor, c.attenuation, c.levels);
        // The work buffers are compared too, so the fast version must leave the same intermediate
        // results, not just the same output.
        for (int k = 0; k < 3; ++k)
            for (size_t i = 0; i < fast.b[k].size(); ++i)
                ASSERT_NEAR(fast.b[k][i], plain.b[k][i], 1e-5f)
                    << c.w << "x" << c.h << " L" << c.levels << " buffer " << k << " sample " << i;
    }
}

TEST(WaveletDenoise, FactorZeroGivesTheInputBackWhateverTheAttenuation)
{
    // With factor 0, T is 0: every nonzero detail takes an outer branch and loses 0, and a zero
    // detail stays 0 under any att. So details plus the coarse image add back to the input; the
    // tolerance allows for rounding on values scaled by 500.
    for (double attenuation : {0.0, 0.3, 1.0}) {
        for (unsigned levels : {1u, 2u, 3u}) {
            Image image(24, 17);
            std::vector<float> input(image.b[0].size());
            for (unsigned y = 0; y < 17; ++y)
                for (unsigned x = 0; x < 24; ++x) input[y * 24 + x] = image.b[0][y * 24 + x] = 500.0f * sample(x, y, 3);
            waveletDenoise(image.pointers(), 24, 17, 0.0f, attenuation, levels);
            for (size_t i = 0; i < input.size(); ++i)
                ASSERT_NEAR(image.b[0][i], input[i], 1e-3f) << "a " << attenuation << " L" << levels << " @" << i;
        }
    }
}

TEST(WaveletDenoise, SmoothsNoiseButKeepsFlatImagesAndTheMean)
{
    // Flat: every detail is zero, the image stays.
    Image flat(32, 32);
    // Every 1-2-1 smoothing of a constant gives the same constant, so each detail is exactly zero
    // and the exact comparison holds.
    std::fill(flat.b[0].begin(), flat.b[0].end(), -450.0f);
    waveletDenoise(flat.pointers(), 32, 32, 130.0f, 0.0, 3);
    for (float v : flat.b[0]) ASSERT_FLOAT_EQ(v, -450.0f);

    // Small noise on a flat background: a large factor removes most of it.
    Image noisy(64, 64);
    double before = 0, after = 0;
    for (size_t i = 0; i < noisy.b[0].size(); ++i) noisy.b[0][i] = 0.03f * noise(unsigned(i % 64), unsigned(i / 64), 9);
    std::vector<float> input = noisy.b[0];
    waveletDenoise(noisy.pointers(), 64, 64, 130.0f, 0.0, 3);
    double meanIn = 0, meanOut = 0;
    for (size_t i = 0; i < input.size(); ++i) {
        meanIn += input[i];
        meanOut += noisy.b[0][i];
    }
    meanIn /= input.size();
    meanOut /= input.size();
    for (size_t i = 0; i < input.size(); ++i) {
        before += (input[i] - meanIn) * (input[i] - meanIn);
        after += (noisy.b[0][i] - meanOut) * (noisy.b[0][i] - meanOut);
    }
    // Variance around the mean must fall below a fifth of the input's, while the mean itself moves
    // by at most 1e-3.
    EXPECT_LT(after, before * 0.2);
    EXPECT_NEAR(meanOut, meanIn, 1e-3);
}

TEST(WaveletDenoise, LevelsBeyondTheImageSizeStayInsideTheBuffers)
{
    // 2^levels exceeds both sides: the mirror is applied again and again.
    for (unsigned side : {1u, 2u, 3u, 4u}) {
        // With 6 levels the tap distance reaches 32 while the sides stay at most 5, so mirrored
        // must fold several times.
        Image image(side, side + 1);
        for (size_t i = 0; i < image.b[0].size(); ++i) image.b[0][i] = float(i);
        Image plain = image;
        waveletDenoise(image.pointers(), side, side + 1, 1.0f, 0.5, 6);
        referenceDenoise(plain.pointers(), side, side + 1, 1.0f, 0.5, 6);
        for (size_t i = 0; i < image.b[0].size(); ++i) {
            ASSERT_TRUE(std::isfinite(image.b[0][i]));
            ASSERT_NEAR(image.b[0][i], plain.b[0][i], 1e-4f);
        }
    }
}

TEST(WaveletDenoise, ZeroLevelsOrAnEmptyImageChangeNothing)
{
    Image image(8, 8);
    for (size_t i = 0; i < image.b[0].size(); ++i) image.b[0][i] = float(i);
    const std::vector<float> input = image.b[0];
    waveletDenoise(image.pointers(), 8, 8, 130.0f, 0.0, 0);
    EXPECT_EQ(image.b[0], input);
    // Width 0 with a nonzero height must still leave the 64 samples of buffer 0 untouched.
    waveletDenoise(image.pointers(), 0, 8, 130.0f, 0.0, 3);
    EXPECT_EQ(image.b[0], input);
}

}  // namespace
