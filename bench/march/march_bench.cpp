#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>

#include "ct_phantom.h"
#include "cpu_xcreate.h"

namespace {

std::vector<varRef>& phantom()
{
    static std::vector<varRef> slices = makeHeadPhantomSlices();
    return slices;
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Run {
    double ms = 0;
    double peakMB = 0;  // resident high-water mark during the run
};

// Marches the phantom with a fresh step and keeps the end record.
Run timedMarch(MarchEngine engine, int threads, varRef& end)
{
    QuietStdout quiet;
    resetPeakResident();
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<cChain> step(new CpuXCreate(engine, threads));
    end = marchPhantom(*step, phantom());
    step.reset();
    return {millisecondsSince(start), peakResidentMegabytes()};
}

bool sameArrays(const varRef& a, const varRef& b)
{
    for (const char* key : {"vert", "verti"}) {
        const cArray& x = a["meshes"][0][key].rCa();
        const cArray& y = b["meshes"][0][key].rCa();
        if (x.height != y.height || std::memcmp(x.data, y.data, size_t(x.byteSize())) != 0) return false;
    }
    return true;
}

// The whole step, as the program runs it (slabs on all cores; argument 1: on
// the calling thread alone). Every iteration also runs the two earlier ways
// (untimed, right after): one slice pair at a time on one thread ("single"),
// and the same with its rows generated in bands on all cores ("banded"); the
// ratios compare them under the same load, and "identical" is 1 when all
// three gave the same arrays to the bit. Peaks are the resident high-water
// marks during a run, the phantom's slices included ("before_MB").
void BM_MarchHeadPhantom(benchmark::State& state)
{
    phantom();
    const double slicesResident = residentMegabytes();  // the phantom's slices and the program
    const int threads = static_cast<int>(state.range(0));
    int vertices = 0, triangles = 0;
    double slabMs = 0, singleMs = 0, bandedMs = 0, slabPeak = 0, singlePeak = 0;
    bool identical = true;
    for (auto _ : state) {
        varRef slabEnd, singleEnd, bandedEnd;
        const Run slab = timedMarch(MarchEngine::Slabs, threads, slabEnd);
        state.SetIterationTime(slab.ms / 1000.0);
        slabMs += slab.ms;
        slabPeak = std::max(slabPeak, slab.peakMB);
        const Run single = timedMarch(MarchEngine::PairBands, 1, singleEnd);
        singleMs += single.ms;
        singlePeak = std::max(singlePeak, single.peakMB);
        bandedMs += timedMarch(MarchEngine::PairBands, 0, bandedEnd).ms;
        identical = identical && sameArrays(slabEnd, singleEnd) && sameArrays(slabEnd, bandedEnd);
        vertices = slabEnd["meshes"][0]["vert"].rCa().height;
        triangles = slabEnd["meshes"][0]["verti"].rCa().height;
    }
    const double n = double(state.iterations());
    state.counters["vertices"] = vertices;
    state.counters["triangles"] = triangles;
    state.counters["single_ms"] = singleMs / n;
    state.counters["banded_ms"] = bandedMs / n;
    state.counters["single_ratio"] = singleMs / slabMs;
    state.counters["banded_ratio"] = bandedMs / slabMs;
    state.counters["identical"] = identical ? 1 : 0;
    state.counters["peak_MB"] = slabPeak;
    state.counters["single_peak_MB"] = singlePeak;
    state.counters["before_MB"] = slicesResident;
}
BENCHMARK(BM_MarchHeadPhantom)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5)
    ->UseManualTime();

}  // namespace
