// One invariant beside the per-file facts: every file the check takes, of the
// refused, the legal and the hostile tables, every JPEG stream under every
// JPEG syntax and every file of the fuzz target's seeds, decodes in a child of
// its own within 600 MB and ten seconds, and a second decode, with the memory
// the allocator hands out and takes back filled with another byte, gives the
// same samples: no sample that reaches the volume is one the decoder did not
// write.
#include <malloc.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "array_samples.h"
#include "dicom_fuzz_seeds.h"
#include "dicom_test_util.h"
#include "forked_run.h"
#include "invariant_candidates.h"
#include "slice_decoder.h"

using namespace dicomfx;
using namespace dicomtest;

namespace {
constexpr long kPeakKb = 600L * 1024;
constexpr double kSeconds = 10;

// Two decodes, the allocator filling what it hands out and takes back with
// another byte each time (every block from the heap, none mapped on its own).
std::string decodeTwice(const std::string& path)
{
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_PERTURB, 0x55);
    const std::unique_ptr<DecodedSlice> first = decodeSlice(path);
    mallopt(M_PERTURB, 0xAA);
    const std::unique_ptr<DecodedSlice> second = decodeSlice(path);
    if (!first->ok || !second->ok) return first->ok == second->ok ? "unread" : "read once";
    return samplesOf(first->data) == samplesOf(second->data) ? "same" : "differs";
}
}  // namespace

TEST(PixelDataInvariant, EveryFileTheCheckTakesDecodesInBoundsAndTheSameTwice)
{
    TempDir dir;
    std::vector<std::string> names;
    std::vector<std::function<std::string()>> jobs;
    const auto take = [&](const std::string& name, const std::string& path) {
        if (!checkTakes(path)) return;
        names.push_back(name);
        jobs.push_back([path] { return decodeTwice(path); });
    };
    int files = 0;
    for (const Candidate& c : invariantCandidates()) {
        const std::string path = dir / ("file" + std::to_string(files++) + ".dcm");
        c.write(path);
        take(c.name, path);
    }
    for (const DicomSeed& s : dicomSeeds()) {
        const std::string seedDir = dir / ("seed" + std::to_string(files++));
        std::filesystem::create_directories(seedDir);
        const std::vector<std::string> paths = s.write(seedDir);
        if (!fitsSeed(paths)) continue;
        for (const std::string& path : paths) take("seed: " + s.name + " " + path.substr(seedDir.size() + 1), path);
    }
    const std::vector<ForkedRun> runs =
        runForkedAll(jobs, ForkLimits{kSeconds, 2 * kPeakKb, std::max(1u, std::thread::hardware_concurrency())});
    int same = 0;
    for (size_t k = 0; k < jobs.size(); ++k) {
        SCOPED_TRACE(names[k] + ": " + runs[k].report + ", " + std::to_string(runs[k].peakKb) + " KiB");
        EXPECT_TRUE(runs[k].ended);
        EXPECT_TRUE(runs[k].report == "same" || runs[k].report == "unread");
        EXPECT_LT(runs[k].peakKb, kPeakKb);
        same += runs[k].report == "same";
    }
    // No refused file is among them, and most of the others are grey.
    for (const std::string& name : names) EXPECT_NE(name.rfind("refused: ", 0), 0u) << name;
    EXPECT_GT(same, int(jobs.size()) * 3 / 4);
}
