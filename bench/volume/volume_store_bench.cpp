// Slab upload while the sphere view follows the cursor, and series-file loading.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "gpu_test_window.h"
#include "volume_test_series.h"

namespace {

// Each series is 512 × 512 with a 512 field of view, so pixels are 1 mm across, and 1 mm thick;
// the value (x ^ y ^ z) & 1023 changes from voxel to voxel and stays below 1024.
TestSeries bigSeries(int slices)
{
    TestSeries s;
    s.width = s.height = 512;
    s.slices = slices;
    s.rfov = 512.0f;
    s.thick = 1.0f;
    s.value = [](int x, int y, int z) { return (x ^ y ^ z) & 1023; };
    return s;
}

void BM_UploadSlab(benchmark::State& state)
{
    testGpuContext();
    ImageStorage store;
    feedSeries(store, bigSeries(40));
    store.setRadius(10.0f);  // 1 mm slices: 20 layers
    // One upload before the loop fills the slab, so slabSlices can be checked against the 20
    // layers the radius should give before anything is timed.
    store.uploadSlab();
    if (store.slabSlices != 20) state.SkipWithError("slab is not 20 slices");
    for (auto _ : state) {
        store.uploadSlab();
        // Waiting for the GL pipeline puts the driver's finished transfer into each timed
        // iteration, not just the queuing of it.
        glFinish();
    }
    // Two bytes per voxel: 20 × 512 × 512 × 2 = 10,485,760 bytes per upload.
    state.SetBytesProcessed(int64_t(state.iterations()) * 20 * 512 * 512 * 2);
}
BENCHMARK(BM_UploadSlab)->Unit(benchmark::kMillisecond);

void BM_ReadDump(benchmark::State& state)
{
    testGpuContext();
    const std::string path = "/tmp/volmesh_bench_series.dump";
    const int slices = static_cast<int>(state.range(0));
    // The file is written once, outside the loop, so only readDump is timed.
    writeSeriesFile(path, bigSeries(slices));
    for (auto _ : state) {
        // A fresh store each iteration, so every read starts empty and the slice count check sees
        // only that read.
        ImageStorage store;
        store.readDump(path.c_str());
        if (store.sliceCount() != slices) state.SkipWithError("slices missing");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(slices) * 512 * 512 * 2);
    std::remove(path.c_str());
}
// With 400 slices each read covers 400 × 512 × 512 × 2 = 209,715,200 bytes.
BENCHMARK(BM_ReadDump)->Arg(400)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
