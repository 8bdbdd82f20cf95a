// The invariant over the whole read: every file of the refused, the legal and
// the hostile tables and every JPEG stream under every JPEG syntax, each alone
// in a directory, and every seed of the DICOM fuzz target (its files, read
// with its flags) is read as "-in DIR" reads it (the index, the header pass
// with the walk over the structure, the check and the decode) in a child of
// its own, twice; each child ends (its time limit is a safety net, far over
// the slowest read it prints). The memory the allocator hands
// out and takes back is filled with another byte each time; the first read
// must hold less than 600 MB, the second runs within 600 MB of address space.
// Both send the same slices: those the table gives, or none.
//
// Each read runs on a thread of its own with the stack every thread of the
// read gets: the reader's workers are std::threads of default attributes,
// whose stack glibc takes from RLIMIT_STACK at the start of the process (8 MiB
// in CI; 2 MiB when it is unlimited), so no part of the read runs on the main
// thread's stack, which may grow further. The test prints the size, and what
// each read used of it, which must stay small: no parse recurses per level of
// a file.
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "array_samples.h"
#include "dicom_fuzz_seeds.h"
#include "dicom_input_files.h"
#include "dicom_test_util.h"
#include "forked_run.h"
#include "invariant_candidates.h"
#include "sanitized_build.h"

using namespace dicomfx;
using namespace dicomtest;

namespace {
// Each child's time, for its two reads: a safety net over a hundred times
// the slowest read measured (0.18 s).
constexpr double kChildSeconds = 20;
constexpr long kPeakKb = 600L * 1024;
constexpr uint64_t kAddressBytes = uint64_t(kPeakKb) << 10;
// The stack a read may use on its thread (the header of the first file, and
// every header with "-v", are read there): more than ten times the most
// measured, 11 KiB.
constexpr size_t kMostStackBytes = size_t(128) << 10;

// The samples of a slice, short enough to hand to every child: their count
// and FNV-1a over their bytes.
std::string digestOf(const std::vector<uint16_t>& samples)
{
    uint64_t h = 14695981039346656037ull;
    for (const uint16_t s : samples)
        for (const int shift : {0, 8}) h = (h ^ ((s >> shift) & 0xFF)) * 1099511628211ull;
    char text[48];
    std::snprintf(text, sizeof text, "%zu:%016llx", samples.size(), static_cast<unsigned long long>(h));
    return text;
}

std::string digestsOf(const std::vector<std::vector<uint16_t>>& slices)
{
    std::string out;
    for (const std::vector<uint16_t>& s : slices) out += (out.empty() ? "" : " ") + digestOf(s);
    return out;
}

size_t stackSize(const pthread_attr_t& attr)
{
    size_t bytes = 0;
    pthread_attr_getstacksize(&attr, &bytes);
    return bytes;
}

// The stack a new std::thread gets.
size_t defaultThreadStack()
{
    pthread_attr_t attr;
    if (pthread_getattr_default_np(&attr) != 0) return 0;
    const size_t bytes = stackSize(attr);
    pthread_attr_destroy(&attr);
    return bytes;
}

// One read of a directory: the slices sent and the error, the seconds it
// took and the stack it used.
struct WholeRead {
    std::string sent;
    std::string error;
    double seconds = 0;
    size_t stack = 0;
};

// A job on a thread whose stack, of the default size, is filled with a mark
// first: the bytes no longer marked afterwards are the stack it used.
size_t stackUsedBy(const std::function<void()>& job)
{
    const size_t bytes = defaultThreadStack();
    void* memory = nullptr;
    if (bytes == 0 || posix_memalign(&memory, size_t(sysconf(_SC_PAGESIZE)), bytes) != 0) return SIZE_MAX;
    const std::unique_ptr<void, decltype(&std::free)> held(memory, &std::free);
    std::memset(memory, 0xA5, bytes);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstack(&attr, memory, bytes);
    pthread_t thread;
    const auto run = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    const bool started = pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&job)) == 0;
    pthread_attr_destroy(&attr);
    if (!started) return SIZE_MAX;
    pthread_join(thread, nullptr);
    const auto* low = static_cast<const unsigned char*>(memory);
    size_t untouched = 0;
    while (untouched < bytes && low[untouched] == 0xA5) ++untouched;
    return bytes - untouched;
}

WholeRead readOnAThread(const std::string& dir, uint8_t flags)
{
    WholeRead r;
    const auto start = std::chrono::steady_clock::now();
    r.stack = stackUsedBy([&] {
        varRef req = request(dir, flags & kFlagReject ? 1 : 0);
        if (flags & kFlagLog) req.add("log", 1);
        const ReadRun run(req);
        std::vector<std::vector<uint16_t>> slices;
        for (const varRef& e : run.sink.events)
            if (e["eventType"].rInt() == STEP_DATA) slices.push_back(samplesOf(e["data"].rCa()));
        r.sent = digestsOf(slices);
        r.error = run.error;
    });
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r;
}

// Two reads, every block from the heap, none mapped on its own; as lines: the
// slices each sent, the errors, then the seconds of each and the larger stack.
std::string readTwice(const std::string& dir, uint8_t flags)
{
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_PERTURB, 0x55);
    const WholeRead first = readOnAThread(dir, flags);
    limitAddressSpace(kAddressBytes);
    mallopt(M_PERTURB, 0xAA);
    const WholeRead second = readOnAThread(dir, flags);
    std::ostringstream out;
    out << first.sent << "\n"
        << second.sent << "\n"
        << first.error << "\n"
        << second.error << "\n"
        << first.seconds << " " << second.seconds << " " << std::max(first.stack, second.stack);
    return out.str();
}

struct Reported {
    bool complete = false;
    std::string sent[2], error[2];
    double seconds[2] = {0, 0};
    size_t stack = 0;
};

Reported parse(const std::string& report)
{
    Reported r;
    std::istringstream in(report);
    for (int k = 0; k < 2; ++k) std::getline(in, r.sent[k]);
    for (int k = 0; k < 2; ++k) std::getline(in, r.error[k]);
    r.complete = bool(in >> r.seconds[0] >> r.seconds[1] >> r.stack);
    return r;
}

// A directory to read, and the digests of the slices its read sends.
struct Job {
    std::string name;
    std::string dir;
    uint8_t flags;
    std::string sent;
};

std::vector<Job> writeJobs(const TempDir& root)
{
    std::vector<Job> jobs;
    const auto newDir = [&] {
        const std::string dir = root / std::to_string(jobs.size());
        std::filesystem::create_directories(dir);
        return dir;
    };
    for (const Candidate& c : invariantCandidates()) {
        const std::string dir = newDir();
        c.write(dir + "/f.dcm");
        const std::vector<uint16_t> frame0 = c.frame0(dir + "/f.dcm");
        jobs.push_back({c.name, dir, 0, frame0.empty() ? "" : digestOf(frame0)});
    }
    for (const DicomSeed& s : dicomSeeds()) {
        const std::string dir = newDir();
        const std::vector<std::string> paths = s.write(dir);
        if (fitsSeed(paths)) jobs.push_back({"seed: " + s.name, dir, s.flags, digestsOf(s.sent(paths))});
    }
    return jobs;
}
}  // namespace

TEST(WholeReadInvariant, EveryFileAndSeedReadsInBoundsAndTheSameTwice)
{
    const size_t threadStack = defaultThreadStack();
    ASSERT_GT(threadStack, 0u);
    rlimit stackLimit{};
    getrlimit(RLIMIT_STACK, &stackLimit);
    std::cout << "stack of the reading threads: " << threadStack / 1024 << " KiB (RLIMIT_STACK "
              << (stackLimit.rlim_cur == RLIM_INFINITY ? std::string("unlimited")
                                                       : std::to_string(stackLimit.rlim_cur / 1024) + " KiB")
              << ")\n";

    TempDir root;
    const std::vector<Job> jobs = writeJobs(root);
    std::vector<std::function<std::string()>> reads;
    for (const Job& j : jobs) reads.push_back([j] { return readTwice(j.dir, j.flags); });
    const auto start = std::chrono::steady_clock::now();
    const std::vector<ForkedRun> runs =
        runForkedAll(reads, ForkLimits{kChildSeconds, 2 * kPeakKb, std::max(1u, std::thread::hardware_concurrency())});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    int sent = 0;
    size_t slowest = 0, largest = 0, deepest = 0;
    for (size_t k = 0; k < jobs.size(); ++k) {
        SCOPED_TRACE(jobs[k].name + ":\n" + runs[k].report + "\n" + std::to_string(runs[k].peakKb) + " KiB");
        const Reported r = parse(runs[k].report);
        EXPECT_TRUE(runs[k].ended);
        EXPECT_TRUE(r.complete);
        EXPECT_EQ(r.sent[0], jobs[k].sent);
        EXPECT_EQ(r.sent[1], r.sent[0]);
        EXPECT_EQ(r.error[1], r.error[0]);
        EXPECT_LT(r.stack, kMostStackBytes);
        EXPECT_LT(runs[k].peakKb, kPeakKb);
        sent += !r.sent[0].empty();
        if (r.seconds[0] > parse(runs[slowest].report).seconds[0]) slowest = k;
        if (runs[k].peakKb > runs[largest].peakKb) largest = k;
        if (r.stack > parse(runs[deepest].report).stack) deepest = k;
    }
    std::cout << jobs.size() << " directories read twice in " << seconds << " s; slowest read "
              << parse(runs[slowest].report).seconds[0] << " s (" << jobs[slowest].name << "), largest peak "
              << runs[largest].peakKb / 1024 << " MiB (" << jobs[largest].name << "), most stack "
              << parse(runs[deepest].report).stack / 1024 << " KiB (" << jobs[deepest].name << ")\n";
    // Both kinds are there: files read and files refused.
    EXPECT_GT(sent, int(jobs.size()) / 4);
    EXPECT_LT(sent, int(jobs.size()) * 3 / 4);
}
