// Decoding the slowest slices the pixel data check lets through, on one
// thread as the reader decodes each slice: progressive streams of empty scans
// up to the bound on scans x blocks at the largest frame (8192 x 8192, 64
// scans) and up to the scan cap (2896 x 2896, 500 scans), beside the same
// frames with the encoder's scans alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "dicom_hostile.h"
#include "slice_decoder.h"
#include "slice_file.h"
#include "sound_jpeg_frame.h"

namespace {
// Written into /tmp once and kept for later runs.
std::string progressiveFile(int side, int scans)
{
    const std::string path = "/tmp/volmesh_bench_progressive_" + std::to_string(side) + "_" + std::to_string(scans) + ".dcm";
    if (!std::filesystem::exists(path)) {
        dicomfx::Phantom p;
        dicomfx::writeEmptyScans(path + ".part", p, 0, side, scans - dicomfx::kEncoderProgressiveScans);
        std::filesystem::rename(path + ".part", path);
    }
    return path;
}

void ProgressiveDecode(benchmark::State& state)
{
    const int side = int(state.range(0)), scans = int(state.range(1));
    const std::string path = progressiveFile(side, scans);
    SliceFile file(path);
    std::string reason;
    if (!file.readHeader(reason) || !file.readFrame(reason)) {
        state.SkipWithError("the check refuses the file");
        return;
    }
    for (auto _ : state) {
        const auto slice = decodeSlice(path);
        if (!slice->ok) state.SkipWithError("not decoded");
    }
    const double blocks = double((side + 7) / 8) * double((side + 7) / 8);
    state.counters["scans"] = scans;
    state.counters["block_scans"] = blocks * scans;
    state.counters["bound"] = double(kMaxProgressiveBlocks);
}
}  // namespace

BENCHMARK(ProgressiveDecode)
    ->Args({8192, dicomfx::kEncoderProgressiveScans})
    ->Args({8192, int(kMaxProgressiveBlocks / (1024 * 1024))})
    ->Args({2896, dicomfx::kEncoderProgressiveScans})
    ->Args({2896, int(kMaxProgressiveScans)})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
