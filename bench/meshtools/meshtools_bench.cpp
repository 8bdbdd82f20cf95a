#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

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

// Argument: threads (0 takes the machine's cores).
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
        prepareMeshTree(tree, center, size, false, false, true, static_cast<int>(state.range(0)));
        records = tree["meshes"].rNsa().size();
    }
    reportMesh(state, marched);
    state.counters["records"] = records;
}
BENCHMARK(BM_PrepareMeshesWithSplit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(7)
    ->ReportAggregatesOnly(true);

// The baseline of the preparation: a plain single-threaded union-find over the
// vertices of the same surface, then its triangles grouped by part.
void BM_PlainUnionFindSplit(benchmark::State& state)
{
    const varRef& marched = marchedHeadPhantom();
    const cArray& verti = marched["meshes"][0]["verti"].rCa();
    const int n = marched["meshes"][0]["vert"].rCa().height;
    const int m = verti.height;
    const int* t = verti.ptr<int>();
    size_t parts = 0;
    for (auto _ : state) {
        std::vector<int> parent(static_cast<size_t>(n));
        for (int v = 0; v < n; ++v) parent[size_t(v)] = v;
        auto find = [&parent](int x) {
            while (parent[size_t(x)] != x) x = parent[size_t(x)] = parent[size_t(parent[size_t(x)])];
            return x;
        };
        auto unite = [&](int a, int b) {
            a = find(a);
            b = find(b);
            if (a != b) parent[size_t(std::max(a, b))] = std::min(a, b);
        };
        for (int i = 0; i < m; ++i) {
            unite(t[3 * i], t[3 * i + 1]);
            unite(t[3 * i], t[3 * i + 2]);
        }
        std::vector<int> start(static_cast<size_t>(n) + 1, 0);
        std::vector<int> rootOf(static_cast<size_t>(m));
        for (int i = 0; i < m; ++i) ++start[size_t(rootOf[size_t(i)] = find(t[3 * i])) + 1];
        parts = 0;
        for (int v = 0; v < n; ++v) {
            parts += start[size_t(v) + 1] > 0;
            start[size_t(v) + 1] += start[size_t(v)];
        }
        std::vector<int> grouped(3 * static_cast<size_t>(m));
        for (int i = 0; i < m; ++i) {
            int* out = &grouped[3 * size_t(start[size_t(rootOf[size_t(i)])]++)];
            out[0] = t[3 * i];
            out[1] = t[3 * i + 1];
            out[2] = t[3 * i + 2];
        }
        benchmark::DoNotOptimize(grouped.data());
    }
    reportMesh(state, marched);
    state.counters["parts"] = double(parts);
}
BENCHMARK(BM_PlainUnionFindSplit)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(7)->ReportAggregatesOnly(true);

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
BENCHMARK(BM_RemoveDuplicatedVert)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
