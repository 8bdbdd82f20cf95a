// Reading a 400-slice 512 x 512 16-bit series (uncompressed and JPEG lossless)
// through DicomReader1 into a collecting sink: the index pass, the pixel pass
// (from a cached index) and the whole read, with the files in the page cache.
// Freeing the volume afterwards is not part of a read and is left out of the timing.
// The whole read is paired with a plain DCMTK loader over the same files (one
// DicomImage per file, as many threads as the reader decodes with): every
// iteration runs both under the same load and "ratio" is ours / plain. The
// processor time of all threads and the page faults of each are given too.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "dicom_fixtures.h"
#include "dicom_reader.h"
#include "plain_dcmtk_loader.h"
#include "ordered_workers.h"
#include "quiet_output.h"
#include "read_request.h"

namespace fs = std::filesystem;

namespace {
constexpr int kSlices = 400;
constexpr int kSize = 512;

// The series is written into /tmp once and kept for later runs.
std::string seriesDir(dicomfx::Codec codec)
{
    const std::string dir = codec == dicomfx::Codec::Raw ? "/tmp/volmesh_bench_dicom_raw" : "/tmp/volmesh_bench_dicom_jpeg";
    const std::string done = dir + "/.complete";
    if (!fs::exists(done)) {
        fs::remove_all(dir);
        dicomfx::Phantom p;
        p.rows = p.cols = kSize;
        p.slices = kSlices;
        p.spacing = 0.5;
        p.codec = codec;
        dicomfx::writePhantomSeries(dir, p);
        std::ofstream(done) << "ok\n";
    }
    return dir;
}

struct CollectSink : cChain {
    std::vector<varRef> events;
    void process(varRef& e) override { events.push_back(e); }
};


varRef makeRequest(const std::string& dir) { return request(dir, 1, 1); }

varRef buildIndex(const std::string& dir)
{
    DicomReader1 reader;
    reader.reject = true;
    varRef index;
    index.create(tNameSpace);
    reader.buildIndex(dir, index);
    return index;
}

void readInto(CollectSink& sink, varRef request)
{
    DicomReader1 reader;
    reader.setNext(&sink);
    reader.process(request);
}

void IndexPass(benchmark::State& state, dicomfx::Codec codec)
{
    const std::string dir = seriesDir(codec);
    QuietOutput quiet;
    for (auto _ : state) {
        varRef index = buildIndex(dir);
        benchmark::DoNotOptimize(index);
    }
    state.counters["files"] = kSlices;
}

void PixelPass(benchmark::State& state, dicomfx::Codec codec)
{
    const std::string dir = seriesDir(codec);
    QuietOutput quiet;
    const varRef index = buildIndex(dir);
    for (auto _ : state) {
        auto sink = std::make_unique<CollectSink>();
        varRef request = makeRequest(dir);
        request.add("root", index.rNs());
        readInto(*sink, request);
        state.PauseTiming();
        if (sink->events.size() != kSlices + 2) state.SkipWithError("wrong event count");
        sink.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kSlices) * kSize * kSize * 2);
}

// Wall time, processor time of all threads and minor page faults, summed over reads.
struct ReadCost {
    double ms = 0;
    double cpuMs = 0;
    double faults = 0;
};

ReadCost processSoFar()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    ReadCost c;
    c.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    c.cpuMs = (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1e3 +
              (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) * 1e-3;
    c.faults = double(u.ru_minflt);
    return c;
}

// Adds what happened since `start` to `total`; returns the wall time of it.
double addSince(const ReadCost& start, ReadCost& total)
{
    const ReadCost now = processSoFar();
    total.ms += now.ms - start.ms;
    total.cpuMs += now.cpuMs - start.cpuMs;
    total.faults += now.faults - start.faults;
    return now.ms - start.ms;
}

// Ours and the plain loader take turns going first, so neither always finds
// the memory the other has just freed.
void WholeRead(benchmark::State& state, dicomfx::Codec codec)
{
    const std::string dir = seriesDir(codec);
    QuietOutput quiet;
    ReadCost ours, plain;
    bool plainFirst = false;
    auto readPlain = [&] {
        const ReadCost start = processSoFar();
        PlainVolume volume = plainDcmtkLoad(dir, fileWorkerThreads());
        addSince(start, plain);
        if (volume.slices.size() != kSlices) state.SkipWithError("plain loader: wrong slice count");
    };
    for (auto _ : state) {
        if (plainFirst) readPlain();
        auto sink = std::make_unique<CollectSink>();
        const ReadCost start = processSoFar();
        readInto(*sink, makeRequest(dir));
        state.SetIterationTime(addSince(start, ours) / 1000);
        if (sink->events.size() != kSlices + 2) state.SkipWithError("wrong event count");
        sink.reset();
        if (!plainFirst) readPlain();
        plainFirst = !plainFirst;
    }
    const double n = double(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(kSlices) * kSize * kSize * 2);
    state.counters["plain_dcmtk_ms"] = plain.ms / n;
    state.counters["ratio"] = ours.ms / plain.ms;
    state.counters["cpu_ms"] = ours.cpuMs / n;
    state.counters["plain_cpu_ms"] = plain.cpuMs / n;
    state.counters["cpu_ratio"] = ours.cpuMs / plain.cpuMs;
    state.counters["faults"] = ours.faults / n;
    state.counters["plain_faults"] = plain.faults / n;
}

void PlainDcmtkRead(benchmark::State& state, dicomfx::Codec codec)
{
    const std::string dir = seriesDir(codec);
    for (auto _ : state) {
        PlainVolume plain = plainDcmtkLoad(dir, fileWorkerThreads());
        state.PauseTiming();
        if (plain.slices.size() != kSlices) state.SkipWithError("wrong slice count");
        plain = PlainVolume();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kSlices) * kSize * kSize * 2);
}
}  // namespace

BENCHMARK_CAPTURE(IndexPass, raw, dicomfx::Codec::Raw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(PixelPass, raw, dicomfx::Codec::Raw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(WholeRead, raw, dicomfx::Codec::Raw)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4)
    ->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(PlainDcmtkRead, raw, dicomfx::Codec::Raw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(IndexPass, jpeg_lossless, dicomfx::Codec::JpegLossless)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(PixelPass, jpeg_lossless, dicomfx::Codec::JpegLossless)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(WholeRead, jpeg_lossless, dicomfx::Codec::JpegLossless)->Unit(benchmark::kMillisecond)->UseManualTime()
    ->Iterations(2)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(PlainDcmtkRead, jpeg_lossless, dicomfx::Codec::JpegLossless)->Unit(benchmark::kMillisecond)->UseRealTime();
