// What reading a multi-frame file holds: the peak memory a read of its
// directory adds, in a child of its own, beside the same for a file of one
// frame of the same size and codec (the baseline; "ratio" is multi / one).
// Only frame 0 is read, so a multi-frame file should cost what one frame does.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <dcmtk/dcmdata/dcfilefo.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <functional>
#include <string>

#include "dicom_fixtures.h"
#include "dicom_hostile.h"
#include "dicom_reader.h"
#include "dicom_unusual.h"
#include "forked_run.h"
#include "quiet_output.h"
#include "read_request.h"

namespace fs = std::filesystem;

namespace {
// The peak resident memory a read of the directory adds, in KiB; -1 when it
// sends no slice.
std::string readPeak(const std::string& dir)
{
    const QuietOutput quiet;
    const long start = residentKb(getpid());
    DropSink sink;
    varRef asked = request(dir, 0, 1);
    try {
        DicomReader1 reader;
        reader.setNext(&sink);
        reader.process(asked);
    } catch (const char*) {
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return std::to_string(sink.slices == 1 ? usage.ru_maxrss - start : -1);
}

// The file alone in a directory of /tmp, written once and kept for later runs.
std::string fileDir(const std::string& name, const std::function<void(const std::string&)>& write)
{
    const std::string dir = "/tmp/volmesh_bench_multiframe/" + name;
    if (!fs::exists(dir + "/.complete")) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        write(dir + "/f.dcm");
        std::ofstream(dir + "/.complete") << "ok\n";
    }
    return dir;
}

std::function<void(const std::string&)> unusual(const std::string& name)
{
    for (const dicomfx::UnusualFile& u : dicomfx::unusualFiles())
        if (u.name.rfind(name, 0) == 0) return u.write;
    return [](const std::string&) {};
}

std::function<void(const std::string&)> oneFrame(dicomfx::Codec codec)
{
    return [codec](const std::string& path) {
        dicomfx::Phantom p;
        p.rows = p.cols = 512;
        dicomfx::saveSlice(*dicomfx::phantomSlice(p, 0), path, codec);
    };
}

void MultiFramePeak(benchmark::State& state, const std::string& name, std::function<void(const std::string&)> multi,
                    std::function<void(const std::string&)> single)
{
    const std::string multiDir = fileDir(name, multi), singleDir = fileDir(name + "_one_frame", single);
    long multiKb = 0, singleKb = 0;
    for (auto _ : state) {
        const auto runs = runForkedAll({[&] { return readPeak(multiDir); }, [&] { return readPeak(singleDir); }},
                                       ForkLimits{120, 0, 1});
        multiKb = std::stol(runs[0].report.empty() ? "-1" : runs[0].report);
        singleKb = std::stol(runs[1].report.empty() ? "-1" : runs[1].report);
        if (multiKb < 0 || singleKb < 0) state.SkipWithError("a read sent no slice");
    }
    state.counters["peak_kb"] = double(multiKb);
    state.counters["one_frame_kb"] = double(singleKb);
    state.counters["ratio"] = double(multiKb) / double(singleKb > 0 ? singleKb : 1);
}
}  // namespace

BENCHMARK_CAPTURE(MultiFramePeak, raw_520_frames_512, std::string("raw_520"), unusual("520 uncompressed"),
                  oneFrame(dicomfx::Codec::Raw))
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MultiFramePeak, jpeg_ls_40_frames_512, std::string("jpeg_ls_40"), unusual("40 blank"),
                  oneFrame(dicomfx::Codec::JpegLsLossless))
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MultiFramePeak, bits1_256_frames_4096, std::string("bits1_256"),
                  [](const std::string& path) { dicomfx::writePackedFrames(path, dicomfx::Phantom(), 0, 4096, 256); },
                  [](const std::string& path) { dicomfx::writePackedFrames(path, dicomfx::Phantom(), 0, 4096, 1); })
    ->Iterations(1)->Unit(benchmark::kMillisecond);
