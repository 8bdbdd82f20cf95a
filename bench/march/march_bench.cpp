#include <benchmark/benchmark.h>

#include <memory>

#include "ct_phantom.h"
#include "cpu_xcreate.h"

namespace {

std::vector<varRef>& phantom()
{
    static std::vector<varRef> slices = makeHeadPhantomSlices();
    return slices;
}

void BM_MarchHeadPhantom(benchmark::State& state)
{
    std::vector<varRef>& slices = phantom();
    const double slicesResident = residentMegabytes();  // the phantom's slices and the program
    int vertices = 0, triangles = 0;
    for (auto _ : state) {
        QuietStdout quiet;
        std::unique_ptr<cChain> step(new CpuXCreate(static_cast<int>(state.range(0))));
        const varRef end = marchPhantom(*step, slices);
        vertices = end["meshes"][0]["vert"].rCa().height;
        triangles = end["meshes"][0]["verti"].rCa().height;
    }
    state.counters["vertices"] = vertices;
    state.counters["triangles"] = triangles;
    state.counters["peak_MB"] = peakMemoryMegabytes();
    state.counters["before_MB"] = slicesResident;
}
// Argument: generation threads (1: as the program runs it; 0: the machine's cores).
BENCHMARK(BM_MarchHeadPhantom)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3)->UseRealTime();

}  // namespace
