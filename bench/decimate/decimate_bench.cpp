#include <benchmark/benchmark.h>

#include <chrono>

#include "../march/ct_phantom.h"
#include "heap_counter.h"
#include "mesh_decimate.h"
#include "mesh_prepare.h"

namespace {

// The bone surface of the head phantom, prepared (normals and box, one record) once.
const varRef& preparedPhantomRecord()
{
    static const varRef record = [] {
        varRef tree = deepCopy(marchedHeadPhantom());
        QuietStdout quiet;
        float center[3], size[3];
        prepareMeshTree(tree, center, size, false, false, false);
        return tree["meshes"][0];
    }();
    return record;
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// sMesh build + reduceByWeight + store, with the time of each phase and the heap
// peak above the level before the build (the input record is already counted in
// that level and freed by the build).
void BM_DecimateByWeight(benchmark::State& state)
{
    const float threshold = static_cast<float>(state.range(0)) / 1000.0f;
    const varRef& prepared = preparedPhantomRecord();
    double buildMs = 0, reduceMs = 0, storeMs = 0, peakMB = 0;
    int collapsed = 0, vertices = 0, triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        varRef record = deepCopy(prepared);
        const size_t before = heapLiveBytes();
        heapPeakReset();
        state.ResumeTiming();
        QuietStdout quiet;
        auto t0 = std::chrono::steady_clock::now();
        {
            sMesh mesh(record);
            buildMs = msSince(t0);
            t0 = std::chrono::steady_clock::now();
            collapsed = mesh.reduceByWeight(threshold);
            reduceMs = msSince(t0);
            t0 = std::chrono::steady_clock::now();
            mesh.store(record);
            storeMs = msSince(t0);
        }
        state.PauseTiming();
        peakMB = double(heapPeakBytes() - before) / 1048576.0;
        vertices = record["vert"].rCa().height;
        triangles = record["verti"].rCa().height;
        state.ResumeTiming();
    }
    state.counters["in_vertices"] = prepared["vert"].rCa().height;
    state.counters["in_triangles"] = prepared["verti"].rCa().height;
    state.counters["out_vertices"] = vertices;
    state.counters["out_triangles"] = triangles;
    state.counters["collapsed"] = collapsed;
    state.counters["build_ms"] = buildMs;
    state.counters["reduce_ms"] = reduceMs;
    state.counters["store_ms"] = storeMs;
    state.counters["heap_peak_MB"] = peakMB;
    state.counters["maxrss_MB"] = peakMemoryMegabytes();
}
BENCHMARK(BM_DecimateByWeight)->Arg(50)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3);

}  // namespace
