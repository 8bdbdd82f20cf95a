// Files that hold no data set the read can take end the whole read in order,
// each in a child of its own within 600 MB of address space and ten seconds;
// the files DCMTK's own parse trips on (deep nesting, a deflate bomb, a
// position of 1.5 GiB, zeros) show it by their effect. Legal files of the
// same kinds read with DCMTK's samples of frame 0 in the same bounds, and
// DCMTK writes a few lines per file at most.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/oflog/oflog.h>

#include "array_samples.h"
#include "dicom_messages.h"
#include "dicom_reference.h"
#include "dicom_structure_files.h"
#include "dicom_test_util.h"
#include "dicom_unusual.h"
#include "file_bytes.h"
#include "forked_run.h"
#include "refused_files.h"
#include "sanitized_build.h"

using namespace dicomfx;
using namespace dicomtest;

namespace {
// Ten seconds and 600 MB of address space each, a child per core at a time.
ForkLimits bounds()
{
    return ForkLimits{10, 0, std::max(1u, std::thread::hardware_concurrency()), uint64_t(600) << 20};
}

Phantom series3() { return smallSeries(3); }

std::vector<RefusedFile> structureRows()
{
    std::vector<RefusedFile> rows;
    for (RefusedFile& f : refusedFiles())
        if (f.withoutCheck == WithoutCheck::NeedsTheWalk) rows.push_back(std::move(f));
    return rows;
}

std::string readOutcome(const std::string& dir, const Phantom& p) { return phantomReadOutcome(dir, p); }

size_t lines(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }
}  // namespace

TEST(StructureRefusal, TheReadEndsInOrderWithinBounds)
{
    const std::vector<RefusedFile> rows = structureRows();
    const Phantom p = series3();
    TempDir dir;
    std::vector<std::function<std::string()>> jobs;
    for (size_t k = 0; k < rows.size(); ++k) {
        const std::string alone = dir / ("alone" + std::to_string(k)), beside = dir / ("beside" + std::to_string(k));
        std::filesystem::create_directories(alone);
        rows[k].write(alone + "/f.dcm");
        writePhantomSeries(beside, p);
        rows[k].write(beside + "/zz.dcm");
        jobs.push_back([alone, p] { return readOutcome(alone, p); });
        jobs.push_back([beside, p] { return readOutcome(beside, p); });
    }
    const std::vector<ForkedRun> runs = runForkedAll(jobs, bounds());
    for (size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE(rows[k].name);
        EXPECT_TRUE(runs[2 * k].ended);
        EXPECT_EQ(runs[2 * k].report, "error=[seriesArray] not found slices=0 phantom");
        EXPECT_TRUE(runs[2 * k + 1].ended);
        EXPECT_EQ(runs[2 * k + 1].report, "error= slices=3 phantom");
    }
}

namespace {
// What DCMTK's own parse of a file does, as the proofs below see it.
enum class Effect { Crash, AllocationFails, WarnsPerElement };

struct DcmtkTrip {
    std::string name;
    std::function<void(const std::string& path)> write;
    Effect effect;
};

// The files whose structure the reader passes by length, or holds no data
// set, at a size that shows the effect: 10,000 levels of nesting, 2 GiB
// inflated, a position of 1.5 GiB, 1 MiB of zeros.
std::vector<DcmtkTrip> dcmtkTrips()
{
    std::vector<DcmtkTrip> trips;
    for (const ReadPastFile& f : readPastFiles()) {
        if (f.name.rfind("1-bit", 0) == 0) continue;  // frames, not structure
        const Effect e = f.name.rfind("10000 nested", 0) == 0 ? Effect::Crash : Effect::AllocationFails;
        trips.push_back({f.name, f.write, e});
    }
    trips.push_back({"1 MiB of zeros after DICM", [](const std::string& path) { writeZeros(path, 1 << 20, true); },
                     Effect::WarnsPerElement});
    return trips;
}

// DCMTK's own parse of the file, in a child within 1 GB of address space:
// the header pass of a6ca854 (DCMTK's parse and the attributes the read
// takes), its warnings counted; "allocation failed" when DCMTK could not get
// the memory it asked for.
std::string dcmtksOwnParse(const std::string& path)
{
    int lines[2];
    if (pipe(lines) != 0) return "no pipe";
    dup2(lines[1], STDERR_FILENO);
    close(lines[1]);
    std::thread counter;
    size_t count = 0;
    counter = std::thread([&] {
        char buffer[65536];
        ssize_t n = 0;
        while ((n = read(lines[0], buffer, sizeof buffer)) > 0) count += size_t(std::count(buffer, buffer + n, '\n'));
    });
    OFLog::configure(OFLogger::WARN_LOG_LEVEL);
    std::string outcome = "parsed";
    {
        DcmFileFormat file;
        const OFCondition status = file.loadFile(path.c_str(), EXS_Unknown, EGL_noChange, 4096);
        OFString value;
        OFCondition read = status;
        for (const DcmTagKey& tag : {DCM_ImagePositionPatient, DCM_SeriesNumber, DCM_InstanceNumber,
                                     DCM_ImageOrientationPatient, DCM_PixelSpacing, DCM_BitsStored, DCM_Rows, DCM_Columns})
            if (status.good()) {
                const OFCondition c = file.getDataset()->findAndGetOFStringArray(tag, value);
                if (c == EC_MemoryExhausted) read = c;
            }
        if (status == EC_MemoryExhausted || read == EC_MemoryExhausted) outcome = "allocation failed";
    }
    std::fflush(stderr);
    close(STDERR_FILENO);
    counter.join();
    return outcome + " " + std::to_string(count);
}
}  // namespace

// The proof, clock-free: DCMTK's own parse of each file crashes by a signal
// (its parser recurses once per level), asks for more memory than 1 GB (it
// loads every value of a deflated data set, and the position whole), or warns
// once per element of a file of zeros. The reader reads each of them (or
// names it) in its bounds, above.
TEST(StructureRefusal, DcmtksOwnParseOfTheFilesShowsTheFault)
{
    if (kSanitizedBuild) GTEST_SKIP() << "address-space bounds do not hold under AddressSanitizer";
    const std::vector<DcmtkTrip> trips = dcmtkTrips();
    TempDir dir;
    std::vector<std::function<std::string()>> jobs;
    for (size_t k = 0; k < trips.size(); ++k) {
        const std::string path = dir / ("f" + std::to_string(k) + ".dcm");
        trips[k].write(path);
        jobs.push_back([path] { return dcmtksOwnParse(path); });
    }
    const std::vector<ForkedRun> runs = runForkedAll(jobs, ForkLimits{120, 0, 4, uint64_t(1) << 30});
    for (size_t k = 0; k < trips.size(); ++k) {
        SCOPED_TRACE(trips[k].name + ": " + runs[k].report);
        switch (trips[k].effect) {
        case Effect::Crash:
            EXPECT_TRUE(runs[k].status != -1 && WIFSIGNALED(runs[k].status) && WTERMSIG(runs[k].status) == SIGSEGV);
            break;
        case Effect::AllocationFails: EXPECT_EQ(runs[k].report.rfind("allocation failed", 0), 0u); break;
        case Effect::WarnsPerElement: EXPECT_GE(std::stoul(runs[k].report.substr(7)), size_t(1 << 20) / 8 * 9 / 10); break;
        }
    }
}

TEST(StructureRefusal, LegalFilesReadWithDcmtksFrame0WithinBounds)
{
    std::vector<std::string> names;
    std::vector<std::function<std::string()>> jobs;
    TempDir dir;
    for (const UnusualFile& u : unusualFiles()) {
        if (u.large || !u.grey) continue;
        const std::string alone = dir / std::to_string(jobs.size());
        std::filesystem::create_directories(alone);
        u.write(alone + "/f.dcm");
        names.push_back(u.name);
        jobs.push_back([alone, reference = referenceFrame0(u, alone + "/f.dcm")] {
            ReadRun run(request(alone, 0));
            if (!run.error.empty() || run.sink.events.size() != 3) return "unread";
            return samplesOf(run.sink.events[1]["data"].rCa()) == reference ? "same" : "differs";
        });
    }
    const std::vector<ForkedRun> runs = runForkedAll(jobs, bounds());
    for (size_t k = 0; k < jobs.size(); ++k) {
        SCOPED_TRACE(names[k]);
        EXPECT_TRUE(runs[k].ended);
        EXPECT_EQ(runs[k].report, "same");
    }
}

// Eight JPEG-LS slices, each with a private value of 250 MiB: none of the
// private values is read.
TEST(StructureRefusal, SlicesWithLargePrivateValuesReadInBoundedMemory)
{
    TempDir dir;
    Phantom p = withSize(Phantom(), 64, 64);
    p.codec = Codec::JpegLsLossless;
    writeLargePrivateValueSeries(dir.path(), p);
    p.slices = kLargePrivateSlices;
    const ForkedRun run = runForked(
        [&] {
            const std::string start = std::to_string(residentKb(getpid())) + " ";
            return start + readOutcome(dir.path(), p);
        },
        60);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.report.substr(run.report.find(' ') + 1), "error= slices=8 phantom");
    EXPECT_LT(run.peakKb - std::atol(run.report.c_str()), 64L * 1024);
}

// Descriptive strings, and the header values, are kept as they stand, also
// beyond what their attribute allows, up to the bound on kept values; past it
// a string is left out, unread, and the slice reads.
TEST(StructureRefusal, DescriptiveStringsAreKeptAsTheyStandUpToTheBound)
{
    TempDir dir;
    const Phantom p = series3();
    for (int z = 0; z < p.slices; ++z) writeLongestHeaderValues(dir / sliceFileName(p, z), p, z);
    ReadRun longest(request(dir.path(), 0));
    ASSERT_EQ(longest.error, "");
    const varRef& first = longest.sink.events.at(1);
    EXPECT_EQ(first["Manufacturer"].rString(), std::string(64, 'M'));
    EXPECT_EQ(first["StationName"].rString(), std::string(16, 'S'));
    EXPECT_EQ(first["ImageType"].rString(), "ORIGINAL\\PRIMARY\\AXIAL\\ABCDEFGHIJKLMNOP");
    EXPECT_EQ(first["ImagePositionZ"].rFloat(), 40.0f);
    EXPECT_EQ(first["SeriesNumber"].rInt(), 1);

    TempDir over;
    for (int z = 0; z < p.slices; ++z)
        writeSlice(over / sliceFileName(p, z), p, z, [](DcmDataset& ds) {
            ds.putAndInsertString(DCM_StationName, std::string(66, 'S').c_str());
            ds.putAndInsertString(DCM_Manufacturer, std::string(4098, 'M').c_str());
        });
    ReadRun read(request(over.path(), 0));
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.sink.events.at(1)["StationName"].rString(), std::string(66, 'S'));
    EXPECT_FALSE(read.sink.events.at(1).exists("Manufacturer"));
    EXPECT_EQ(read.sink.events.at(1)["Modality"].rString(), "CT");
    EXPECT_EQ(read.sink.events.size(), size_t(p.slices) + 2);
}

// Slices of a thousand private elements of odd length, which DCMTK never
// sees, and ten kept ones, each of which makes DCMTK warn when it parses what
// the walk kept: none of it without "log", at most a few lines per file with
// it.
TEST(StructureRefusal, DcmtkWritesAFewLinesPerFileAtMost)
{
    TempDir dir;
    const Phantom p = series3();
    for (int z = 0; z < p.slices; ++z) {
        const std::string path = dir / sliceFileName(p, z);
        writeSlice(path, p, z, [](DcmDataset& ds) {
            for (const DcmTagKey& tag : {DCM_StudyDate, DCM_Manufacturer, DCM_StationName, DCM_StudyDescription,
                                         DCM_ManufacturerModelName, DCM_SliceThickness, DCM_ReconstructionDiameter,
                                         DCM_TableHeight, DCM_WindowCenterWidthExplanation, DCM_RescaleType})
                ds.putAndInsertString(tag, "odd");
        });
        std::string b = readFile(path);
        std::string odd;
        for (int k = 0; k < 1000; ++k)
            odd += std::string{'\x29', '\x00', char(k & 0xFF), char(0x10 + (k >> 8))} + "LO" + std::string("\x03\x00", 2) +
                   "odd";
        b.insert(b.rfind(std::string("\xE0\x7F\x10\x00OW", 6)), std::string("\x29\x00\x10\x00LO\x08\x00", 8) + "VOLMESH " + odd);
        // The kept strings lose their padding: odd lengths.
        for (size_t at = b.find(std::string("\x04\x00odd ", 6)); at != std::string::npos; at = b.find(std::string("\x04\x00odd ", 6), at)) {
            b[at] = '\x03';
            b.erase(at + 5, 1);
        }
        writeFile(path, b);
    }
    for (const int log : {0, 1}) {
        SCOPED_TRACE(log);
        varRef req = request(dir.path(), 0);
        if (log) req.add("log", 1);
        testing::internal::CaptureStderr();
        const std::string error = ReadRun(req).error;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(error, "");
        EXPECT_LE(lines(err), log ? size_t(p.slices) * 3 * kDicomMessagesPerFile : 0u) << err.substr(0, 2000);
        if (log) {
            EXPECT_GT(lines(err), 0u);
        }
    }
}
