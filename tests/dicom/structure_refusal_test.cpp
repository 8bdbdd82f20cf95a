// Files refused for their structure end the whole read (header pass, check
// and decode) in order, each in a child of its own within 600 MB of address
// space and ten seconds; without the walk, DCMTK and the header pass misread
// every one of them. Legal files of the same kinds read with DCMTK's samples
// of frame 0 in the same bounds, and DCMTK writes a few lines per file at
// most.
#include <algorithm>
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

using namespace dicomfx;
using namespace dicomtest;

namespace {
// Ten seconds and 600 MB of address space each, a child per core at a time.
ForkLimits bounds()
{
    return ForkLimits{10, 0, std::max(1u, std::thread::hardware_concurrency()), uint64_t(600) << 20};
}

Phantom series3()
{
    Phantom p;
    p.rows = p.cols = 16;
    p.slices = 3;
    return p;
}

std::vector<RefusedFile> structureRows()
{
    std::vector<RefusedFile> rows;
    for (RefusedFile& f : refusedFiles())
        if (f.withoutCheck == WithoutCheck::NeedsTheWalk) rows.push_back(std::move(f));
    return rows;
}

// The read of a directory: the error, the slices sent, and whether they hold
// the phantom's samples.
std::string readOutcome(const std::string& dir, const Phantom& p)
{
    ReadRun run(request(dir, 0));
    int slices = 0;
    bool phantom = true;
    for (const varRef& e : run.sink.events) {
        if (e["eventType"].rInt() != STEP_DATA) continue;
        phantom = phantom && samplesOf(e["data"].rCa()) == expectedFrame(p, slices);
        ++slices;
    }
    return "error=" + run.error + " slices=" + std::to_string(slices) + (phantom ? " phantom" : " other");
}

// The header pass of a6ca854: DCMTK's parse and the attributes it read.
std::string unwalkedHeaderPass(const std::string& path)
{
    OFLog::configure(OFLogger::OFF_LOG_LEVEL);
    DcmFileFormat file;
    if (file.loadFile(path.c_str(), EXS_Unknown, EGL_noChange, 4096).bad()) return "refused";
    OFString value;
    for (const DcmTagKey& tag : {DCM_ImagePositionPatient, DCM_SeriesNumber, DCM_InstanceNumber,
                                 DCM_ImageOrientationPatient, DCM_PixelSpacing, DCM_BitsStored, DCM_Rows, DCM_Columns})
        file.getDataset()->findAndGetOFStringArray(tag, value);
    return "read";
}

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

// The proof: without the walk each file crashes the parse, holds gigabytes,
// or is read though it is no data set (a file of zeros, in seconds per 64
// MiB). The children are stopped at three seconds or 1 GB.
TEST(StructureRefusal, WithoutTheWalkTheFilesAreMisread)
{
    const std::vector<RefusedFile> rows = structureRows();
    TempDir dir;
    std::vector<std::function<std::string()>> jobs;
    for (size_t k = 0; k < rows.size(); ++k) {
        const std::string path = dir / ("f" + std::to_string(k) + ".dcm");
        rows[k].write(path);
        jobs.push_back([path] { return unwalkedHeaderPass(path); });
    }
    const std::vector<ForkedRun> runs = runForkedAll(jobs, ForkLimits{3, 1L << 20, 4});
    for (size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE(rows[k].name + ": ended " + std::to_string(runs[k].ended) + ", " + runs[k].report + ", " +
                     std::to_string(runs[k].peakKb) + " KiB");
        EXPECT_FALSE(runs[k].ended && runs[k].report == "refused" && !runs[k].overMemory);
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

// Eight JPEG-LS slices, each with a private value of 250 MiB: none is read
// whole, none of the private values is loaded.
TEST(StructureRefusal, SlicesWithLargePrivateValuesReadWithinTheAllowance)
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

// A descriptive string longer than its attribute may be is left out; the
// longest legal ones are kept, and so are the header values.
TEST(StructureRefusal, DescriptiveStringsLongerThanTheirAttributeAreLeftOut)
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
            ds.putAndInsertString(DCM_Manufacturer, std::string(258, 'M').c_str());
        });
    ReadRun read(request(over.path(), 0));
    ASSERT_EQ(read.error, "");
    EXPECT_FALSE(read.sink.events.at(1).exists("StationName"));
    EXPECT_FALSE(read.sink.events.at(1).exists("Manufacturer"));
    EXPECT_EQ(read.sink.events.at(1)["Modality"].rString(), "CT");
    EXPECT_EQ(read.sink.events.size(), size_t(p.slices) + 2);
}

// Slices each making DCMTK warn a thousand times (odd value lengths): none
// of it without "log", at most a few lines per file with it.
TEST(StructureRefusal, DcmtkWritesAFewLinesPerFileAtMost)
{
    TempDir dir;
    const Phantom p = series3();
    for (int z = 0; z < p.slices; ++z) {
        const std::string path = dir / sliceFileName(p, z);
        writeSlice(path, p, z);
        std::string b = readFile(path);
        std::string odd;
        for (int k = 0; k < 1000; ++k)
            odd += std::string{'\x29', '\x00', char(k & 0xFF), char(0x10 + (k >> 8))} + "LO" + std::string("\x03\x00", 2) +
                   "odd";
        b.insert(b.rfind(std::string("\xE0\x7F\x10\x00OW", 6)), std::string("\x29\x00\x10\x00LO\x08\x00", 8) + "VOLMESH " + odd);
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
