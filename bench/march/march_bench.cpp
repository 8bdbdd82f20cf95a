#include <benchmark/benchmark.h>

#include <memory>

#include "ct_phantom.h"
#include "cpu_xcreate.h"

namespace {

const std::vector<varRef>& phantom()
{
    static const std::vector<varRef> slices = makeHeadPhantomSlices();
    return slices;
}

void BM_MarchHeadPhantom(benchmark::State& state)
{
    const std::vector<varRef>& slices = phantom();
    int vertices = 0, triangles = 0;
    for (auto _ : state) {
        QuietStdout quiet;
        std::unique_ptr<cChain> step(new CpuXCreate(static_cast<int>(state.range(0))));
        varRef head;
        head.create(tNameSpace);
        head.add("eventType", static_cast<int>(STEP_HEAD));
        head.add("dataX", kPhantomX);
        head.add("dataY", kPhantomY);
        head.add("startImage", 0);
        head.add("thresh", kBoneLevel);
        head.add("zReduction", 1);
        step->process(head);
        for (const varRef& s : slices) step->process(const_cast<varRef&>(s));
        varRef end;
        end.create(tNameSpace);
        end.add("eventType", static_cast<int>(STEP_END));
        step->process(end);
        vertices = end["meshes"][0]["vert"].rCa().height;
        triangles = end["meshes"][0]["verti"].rCa().height;
    }
    state.counters["vertices"] = vertices;
    state.counters["triangles"] = triangles;
    state.counters["peak_MB"] = peakMemoryMegabytes();
}
// Argument: generation threads (0: the machine's cores, as the program runs it).
BENCHMARK(BM_MarchHeadPhantom)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
