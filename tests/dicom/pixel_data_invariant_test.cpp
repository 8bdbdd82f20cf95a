// One invariant beside the per-file facts: every file the check takes, of the
// refused and the legal tables, the hostile files that are read, every JPEG
// stream under every JPEG syntax and the fuzz target's phantom seeds, decodes in a child of its own within
// 600 MB and ten seconds, and a second decode, with the memory the allocator
// hands out and takes back filled with another byte, gives the same samples:
// no sample that reaches the volume is one the decoder did not write.
#include <malloc.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "array_samples.h"
#include "dicom_hostile.h"
#include "dicom_seed_series.h"
#include "dicom_test_util.h"
#include "dicom_unusual.h"
#include "forked_run.h"
#include "refused_files.h"
#include "slice_decoder.h"
#include "sound_pixel_data.h"

using namespace dicomfx;
using namespace dicomtest;

namespace {
constexpr long kPeakKb = 600L * 1024;
constexpr double kSeconds = 10;

// Each candidate file under a name, written into the directory.
using FileWriter = std::function<void(const std::string& path)>;
struct Candidate {
    std::string name;
    FileWriter write;
};

std::vector<Candidate> candidates()
{
    std::vector<Candidate> all;
    for (const RefusedFile& f : refusedFiles()) all.push_back({"refused: " + f.name, f.write});
    for (const UnusualFile& u : unusualFiles())
        if (!u.large) all.push_back({"legal: " + u.name, u.write});
    for (const HostileFile& h : hostileFiles())
        if (h.reads)
            all.push_back({std::string("read: ") + h.name, [h](const std::string& path) {
                               h.write(path, unusualPhantom(), kUnusualSlice);
                           }});
    for (const JpegStreamKind& kind : jpegStreamKinds())
        for (E_TransferSyntax syntax : jpegSyntaxes())
            all.push_back({std::string(kind.name) + " under " + DcmXfer(syntax).getXferName(),
                           [kind, syntax](const std::string& path) { writeJpegStreamAs(path, kind, syntax); }});
    for (const SeedSeries& s : seedSeries())
        for (int z = 0; z < s.phantom.slices; ++z)
            all.push_back({std::string("seed: ") + s.name + " " + std::to_string(z), [s, z](const std::string& path) {
                               saveSlice(*phantomSlice(s.phantom, z), path, s.phantom.codec);
                           }});
    return all;
}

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
    for (const Candidate& c : candidates()) {
        const std::string path = dir / ("file" + std::to_string(jobs.size()) + ".dcm");
        c.write(path);
        if (!checkTakes(path)) continue;
        names.push_back(c.name);
        jobs.push_back([path] { return decodeTwice(path); });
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
