#include <benchmark/benchmark.h>

#include <memory>

#include "../march/ct_phantom.h"
#include "cpu_xcreate.h"
#include "mesh_prepare.h"
#include "vertex_weld.h"

namespace {

// The bone surface of the head phantom, marched once.
const varRef& marchedPhantom()
{
    static const varRef tree = [] {
        std::vector<varRef> slices = makeHeadPhantomSlices();
        QuietStdout quiet;
        CpuXCreate step;
        varRef head;
        head.create(tNameSpace);
        head.add("eventType", static_cast<int>(STEP_HEAD));
        head.add("dataX", kPhantomX);
        head.add("dataY", kPhantomY);
        head.add("startImage", 0);
        head.add("thresh", kBoneLevel);
        step.process(head);
        for (varRef& s : slices) step.process(s);
        varRef end;
        end.create(tNameSpace);
        end.add("eventType", static_cast<int>(STEP_END));
        step.process(end);
        return end;
    }();
    return tree;
}

varRef copyOf(const varRef& tree)
{
    varRef copy;
    copy.create(tNameSpace);
    copy.copyFrom(tree);
    return copy;
}

void reportMesh(benchmark::State& state, const varRef& tree)
{
    state.counters["triangles"] = tree["meshes"][0]["verti"].rCa().height;
    state.counters["vertices"] = tree["meshes"][0]["vert"].rCa().height;
    state.counters["peak_MB"] = peakMemoryMegabytes();
}

void BM_PrepareMeshesWithSplit(benchmark::State& state)
{
    const varRef& marched = marchedPhantom();
    int records = 0;
    for (auto _ : state) {
        state.PauseTiming();
        varRef tree = copyOf(marched);
        state.ResumeTiming();
        QuietStdout quiet;
        float center[3], size[3];
        prepareMeshTree(tree, center, size, false, false, true);
        records = tree["meshes"].rNsa().size();
    }
    reportMesh(state, marched);
    state.counters["records"] = records;
}
BENCHMARK(BM_PrepareMeshesWithSplit)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RemoveDuplicatedVert(benchmark::State& state)
{
    const varRef& marched = marchedPhantom();
    int welded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        varRef tree = copyOf(marched);
        state.ResumeTiming();
        QuietStdout quiet;
        remove_duplicated_vert(tree["meshes"][0].rNs());
        welded = tree["meshes"][0]["vert"].rCa().height;
    }
    reportMesh(state, marched);
    state.counters["welded_vertices"] = welded;
}
BENCHMARK(BM_RemoveDuplicatedVert)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
