// The reader reads the slices DCMTK's own parser trips on (dicom_dcmtk_traps.h)
// as the phantom's slices, each read in a child of its own within ten seconds
// and 600 MB of address space, holding 64 MiB at most; a DICOMDIR DCMTK throws on leaves the series
// beside it; and a slice swapped for such a slice while reads run ends each
// read normally.
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "array_samples.h"
#include "dicom_dcmtk_traps.h"
#include "dicom_test_util.h"
#include "forked_run.h"

using namespace dicomfx;
using namespace dicomtest;

namespace {
Phantom series3() { return smallSeries(3); }

// What a read may hold beyond what its child held at the start: a tenth or
// less of any value DCMTK would load.
constexpr long kAllowanceKb = 64L << 10;

// Ten seconds and 600 MB of address space each, a child per core at a time.

const char kRead[] = "error= slices=3 phantom";

// The phantom's series with slice 1 written by `trap`.
void writeSeriesWithTrap(const std::string& dir, const Phantom& p,
                         const std::function<void(const std::string&, const Phantom&, int)>& trap)
{
    writeSeriesWith(dir, p, p.slices, [&](const std::string& path, const Phantom& q, int z) {
        if (z == 1) {
            trap(path, q, z);
        } else {
            saveSlice(*phantomSlice(q, z), path, Codec::Raw);
        }
    });
}
}  // namespace

TEST(DcmtkTrapReads, EachTrapReadsAsThePhantomsSlice)
{
    const Phantom p = series3();
    TempDir dir;
    const std::vector<DcmtkTrap> traps = dcmtkTraps();
    std::vector<std::function<std::string()>> jobs;
    for (size_t k = 0; k < traps.size(); ++k) {
        const std::string series = dir / std::to_string(k);
        writeSeriesWithTrap(series, p, traps[k].write);
        jobs.push_back([series, p] { return phantomReadOutcome(series, p); });
    }
    const std::vector<ForkedRun> runs = runForkedAll(jobs, phantomReadLimits());
    for (size_t k = 0; k < traps.size(); ++k) {
        SCOPED_TRACE(traps[k].name);
        EXPECT_TRUE(runs[k].ended) << "stopped " << runs[k].stopped << ", signal " << runs[k].signal;
        EXPECT_EQ(runs[k].report, kRead);
        if (!kSanitizedBuild) {
            EXPECT_LT(runs[k].addedKb(), kAllowanceKb);
        }
    }
}

TEST(DcmtkTrapReads, ADicomdirDcmtkThrowsOnLeavesTheSeriesBesideIt)
{
    const Phantom p = series3();
    TempDir dir;
    writePhantomSeries(dir.path(), p);
    writeLongRecordTypeDicomdir(dir / "DICOMDIR");
    const ForkedRun run = runForkedAll({[&] { return phantomReadOutcome(dir.path(), p); }}, phantomReadLimits()).front();
    EXPECT_TRUE(run.ended) << "stopped " << run.stopped << ", signal " << run.signal;
    EXPECT_EQ(run.report, kRead);
}

// Another thread keeps putting, by rename(2), the phantom's slice 1 and the
// deep short sequences' slice 1 in place of the same file while 20 reads run:
// each gives the phantom's three slices or an error, and the child no signal.
TEST(DcmtkTrapReads, ASliceSwappedDuringTheReadsEndsEachReadNormally)
{
    const Phantom p = series3();
    TempDir dir, spare;
    const std::string series = dir / "series";
    const std::string target = writePhantomSeries(series, p)[1];
    const std::string good = spare / "good.dcm", trap = spare / "trap.dcm", next = spare / "next.dcm";
    saveSlice(*phantomSlice(p, 1), good, Codec::Raw);
    writeDeepShortSequences(trap, p, 1);
    const ForkedRun run =
        runForkedAll({[&] {
                         std::atomic<bool> done{false};
                         std::atomic<long> swaps{0};
                         std::thread swapper([&] {
                             for (long k = 0; !done; ++k) {
                                 unlink(next.c_str());
                                 if (link(k % 2 ? trap.c_str() : good.c_str(), next.c_str()) == 0 &&
                                     rename(next.c_str(), target.c_str()) == 0)
                                     ++swaps;
                             }
                         });
                         int read = 0, failed = 0, other = 0;
                         for (int k = 0; k < 20; ++k) {
                             const std::string outcome = phantomReadOutcome(series, p);
                             if (outcome == kRead) {
                                 ++read;
                             } else if (outcome.rfind("error= ", 0) != 0) {
                                 ++failed;
                             } else {
                                 ++other;
                             }
                         }
                         done = true;
                         swapper.join();
                         return "read " + std::to_string(read) + " failed " + std::to_string(failed) + " other " +
                                std::to_string(other) + " swaps " + std::to_string(swaps > 0 ? 1 : 0);
                     }},
                     ForkLimits{60, 0, 0, uint64_t(600) << 20})
            .front();
    ASSERT_TRUE(run.ended) << "stopped " << run.stopped << ", signal " << run.signal;
    EXPECT_NE(run.report.find(" other 0 swaps 1"), std::string::npos) << run.report;
}
