/*
 * Times mesh work on the bone surface that marchedHeadPhantom marches once and keeps: the
 * preparation with its split into parts, a plain union-find split as its baseline, and the welding
 * of duplicated vertices. Steps that change the surface work on an untimed deep copy, so every
 * iteration starts from the same marched record, while the plain split only reads it. Counters
 * report the marched mesh's size and the process's peak memory.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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
    // ru_maxrss is the peak for the whole process so far, so it includes the phantom and earlier
    // benchmarks.
    state.counters["peak_MB"] = peakMemoryMegabytes();
}

// The baseline of the preparation: a plain single-threaded union-find over the
// vertices of the surface, then its triangles grouped by part. Returns the part count.
size_t plainUnionFindSplit(const varRef& marched)
{
    const cArray& verti = marched["meshes"][0]["verti"].rCa();
    const int n = marched["meshes"][0]["vert"].rCa().height;
    const int m = verti.height;
    const int* t = verti.ptr<int>();
    std::vector<int> parent(static_cast<size_t>(n));
    for (int v = 0; v < n; ++v) parent[size_t(v)] = v;
    auto find = [&parent](int x) {
        while (parent[size_t(x)] != x) x = parent[size_t(x)] = parent[size_t(parent[size_t(x)])];
        return x;
    };
    auto unite = [&](int a, int b) {
        a = find(a);
        b = find(b);
        // The larger root hangs under the smaller, so every part's root is its smallest vertex
        // index.
        if (a != b) parent[size_t(std::max(a, b))] = std::min(a, b);
    };
    for (int i = 0; i < m; ++i) {
        unite(t[3 * i], t[3 * i + 1]);
        unite(t[3 * i], t[3 * i + 2]);
    }
    // Counting sort of triangles by root: start[r+1] counts part r's triangles, and the prefix sum
    // then makes start[r] the first slot of part r.
    std::vector<int> start(static_cast<size_t>(n) + 1, 0);
    std::vector<int> rootOf(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) ++start[size_t(rootOf[size_t(i)] = find(t[3 * i])) + 1];
    size_t parts = 0;
    for (int v = 0; v < n; ++v) {
        // This is read before the sum, so parts counts the roots that own at least one triangle; a
        // vertex in no triangle adds no part.
        parts += start[size_t(v) + 1] > 0;
        start[size_t(v) + 1] += start[size_t(v)];
    }
    std::vector<int> grouped(3 * static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) {
        // Example: roots 0 and 5 with 3 and 2 triangles give start[0]=0 and start[5]=3. Part 0
        // fills slots 0-2 and part 5 slots 3-4, each in input order.
        int* out = &grouped[3 * size_t(start[size_t(rootOf[size_t(i)])]++)];
        out[0] = t[3 * i];
        out[1] = t[3 * i + 1];
        out[2] = t[3 * i + 2];
    }
    // Keeps the grouping from being optimised away, since only the count is returned.
    benchmark::DoNotOptimize(grouped.data());
    return parts;
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Argument: threads (0 takes the machine's cores). Every iteration also runs the
// plain split (untimed) right after, so "ratio" compares the two under the same load.
void BM_PrepareMeshesWithSplit(benchmark::State& state)
{
    const varRef& marched = marchedHeadPhantom();
    int records = 0;
    double prepareMs = 0, plainMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // prepareMeshTree rewrites the tree, so each iteration prepares a fresh copy outside the
        // timed part.
        varRef tree = deepCopy(marched);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        {
            QuietStdout quiet;
            float center[3], size[3];
            prepareMeshTree(tree, center, size, false, false, true, static_cast<int>(state.range(0)));
        }
        // The ratio uses these steady-clock totals. The plain split runs while timing is paused,
        // so it stays out of the reported time.
        prepareMs += millisecondsSince(start);
        state.PauseTiming();
        // The number of mesh records the preparation left.
        records = tree["meshes"].rNsa().size();
        const auto plainStart = std::chrono::steady_clock::now();
        plainUnionFindSplit(marched);
        plainMs += millisecondsSince(plainStart);
        state.ResumeTiming();
    }
    reportMesh(state, marched);
    state.counters["records"] = records;
    state.counters["plain_split_ms"] = plainMs / double(state.iterations());
    state.counters["ratio"] = prepareMs / plainMs;
}
BENCHMARK(BM_PrepareMeshesWithSplit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_PlainUnionFindSplit(benchmark::State& state)
{
    const varRef& marched = marchedHeadPhantom();
    size_t parts = 0;
    for (auto _ : state) parts = plainUnionFindSplit(marched);
    reportMesh(state, marched);
    state.counters["parts"] = double(parts);
}
BENCHMARK(BM_PlainUnionFindSplit)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(9)->ReportAggregatesOnly(true);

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
        // The vertex count left after duplicates are welded.
        welded = tree["meshes"][0]["vert"].rCa().height;
    }
    reportMesh(state, marched);
    state.counters["welded_vertices"] = welded;
}
BENCHMARK(BM_RemoveDuplicatedVert)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
