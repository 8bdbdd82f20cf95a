// The denoiser runs on every frame that shows the denoised slice panel.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "wavelet_denoise.h"

namespace {

void BM_WaveletDenoise(benchmark::State& state)
{
    const unsigned side = static_cast<unsigned>(state.range(0));
    const unsigned levels = static_cast<unsigned>(state.range(1));
    const bool textured = state.range(2) != 0;  // else flat regions, as in a phantom
    const size_t n = size_t(side) * side;
    std::vector<float> slice(n), b0(n), b1(n), b2(n);
    // A disc of radius side / 4 at 40 on a -1000 background; for side 512 the disc is centred at
    // (256, 256) with radius 128, and textured adds a sinusoid of amplitude 15.
    for (size_t i = 0; i < n; ++i) {
        const float x = float(i % side), y = float(i / side);
        const float r = std::hypot(x - side / 2.0f, y - side / 2.0f);
        slice[i] = (r < side / 4.0f ? 40.0f : -1000.0f) + (textured ? 15.0f * std::sin(0.7f * x + 1.3f * y) : 0.0f);
    }
    // Only b0 is refilled from slice on each pass, so the copy of n floats sits inside the timed
    // loop.
    float* buffers[3] = {b0.data(), b1.data(), b2.data()};
    for (auto _ : state) {
        b0 = slice;
        waveletDenoise(buffers, side, side, 130.0f, 0.0, levels);
        benchmark::DoNotOptimize(b0.data());
    }
    // Items are pixels: 512 × 512 = 262,144 per iteration.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_WaveletDenoise)
    ->ArgNames({"side", "levels", "textured"})
    ->Args({512, 3, 1})
    ->Args({512, 3, 0})
    ->Args({512, 1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
