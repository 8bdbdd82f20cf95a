#include <benchmark/benchmark.h>

#include <memory>

#include "../march/ct_phantom.h"
#include "mesh_prepare.h"
#include "vertex_weld.h"

namespace {

void reportMesh(benchmark::State& state, const varRef& tree)
{
    state.counters["triangles"] = tree["meshes"][0]["verti"].rCa().height;
    state.counters["vertices"] = tree["meshes"][0]["vert"].rCa().height;
    state.counters["peak_MB"] = peakMemoryMegabytes();
}

void BM_PrepareMeshesWithSplit(benchmark::State& state)
{
    const varRef& marched = marchedHeadPhantom();
    int records = 0;
    for (auto _ : state) {
        state.PauseTiming();
        varRef tree = deepCopy(marched);
        state.ResumeTiming();
        QuietStdout quiet;
        float center[3], size[3];
        prepareMeshTree(tree, center, size, false, false, true);
        records = tree["meshes"].rNsa().size();
    }
    reportMesh(state, marched);
    state.counters["records"] = records;
}
BENCHMARK(BM_PrepareMeshesWithSplit)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3);

void BM_RemoveDuplicatedVert(benchmark::State& state)
{
    const varRef& marched = marchedHeadPhantom();
    int welded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        varRef tree = deepCopy(marched);
        state.ResumeTiming();
        QuietStdout quiet;
        remove_duplicated_vert(tree["meshes"][0].rNs());
        welded = tree["meshes"][0]["vert"].rCa().height;
    }
    reportMesh(state, marched);
    state.counters["welded_vertices"] = welded;
}
BENCHMARK(BM_RemoveDuplicatedVert)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3);

}  // namespace
