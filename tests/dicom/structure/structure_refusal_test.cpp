// Files that hold no data set the read can take end the whole read in order,
// each in a child of its own within 600 MB of address space and ten seconds;
// the files DCMTK's own parse trips on (deep nesting, a deflate bomb, a
// position of 1.5 GiB, zeros) show it by their effect. Legal files of the
// same kinds read with DCMTK's samples of frame 0 in the same bounds, and
// DCMTK writes a few lines per file at most.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/oflog/oflog.h>

#include "array_samples.h"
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

Phantom series3() { return smallSeries(3); }

std::vector<RefusedFile> structureRows()
{
    std::vector<RefusedFile> rows;
    for (RefusedFile& f : refusedFiles())
        if (f.withoutCheck == WithoutCheck::NeedsTheWalk) rows.push_back(std::move(f));
    return rows;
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
        jobs.push_back([alone, p] { return phantomReadOutcome(alone, p); });
        jobs.push_back([beside, p] { return phantomReadOutcome(beside, p); });
    }
    const std::vector<ForkedRun> runs = runForkedAll(jobs, phantomReadLimits());
    for (size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE(rows[k].name);
        EXPECT_TRUE(runs[2 * k].ended);
        EXPECT_EQ(runs[2 * k].report, "error=[seriesArray] not found slices=0 phantom");
        EXPECT_TRUE(runs[2 * k + 1].ended);
        EXPECT_EQ(runs[2 * k + 1].report, "error= slices=3 phantom");
    }
}

namespace {
// What DCMTK's own read of a file does, as the proofs below see it: its parse
// crashes, asks for more memory than the bound, or warns once per element;
// DicomImage on it (frame 0) asks for more memory than one frame needs, or
// crashes.
enum class Effect { Crash, AllocationFails, WarnsPerElement, ImageAllocationFails, ImageCrash };

struct DcmtkTrip {
    std::string name;
    std::function<void(const std::string& path)> write;
    Effect effect;
    // For DicomImage: frame 0, and the same frame in a file of its own.
    std::vector<uint16_t> reference;
    std::function<void(const std::string& path)> writeOneFrame;
};

// The files DCMTK's own read trips on, at a size that shows the effect:
// 10,000 levels of nesting, 2 GiB inflated, a position of 1.5 GiB, 1 MiB of
// zeros, and frames of packed bits.
std::vector<DcmtkTrip> dcmtkTrips(const TempDir& dir)
{
    std::vector<DcmtkTrip> trips;
    for (const ReadPastFile& f : readPastFiles()) {
        switch (f.misread) {
        case DcmtkMisread::ParserRecurses: trips.push_back({f.name, f.write, Effect::Crash, {}, {}}); break;
        case DcmtkMisread::ParserLoadsWhole: trips.push_back({f.name, f.write, Effect::AllocationFails, {}, {}}); break;
        case DcmtkMisread::ImageUnpacksEveryFrame:
        case DcmtkMisread::ImageCountWraps:
            trips.push_back({f.name, f.write,
                             f.misread == DcmtkMisread::ImageCountWraps ? Effect::ImageCrash
                                                                        : Effect::ImageAllocationFails,
                             f.reference(dir / "reference.dcm"), f.writeOneFrame});
            break;
        }
    }
    trips.push_back({"1 MiB of zeros after DICM", [](const std::string& path) { writeZeros(path, 1 << 20, true); },
                     Effect::WarnsPerElement, {}, {}});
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

// This process's address space now.
uint64_t addressSpaceBytes()
{
    long pages = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
    return uint64_t(pages) * uint64_t(sysconf(_SC_PAGESIZE));
}

// The room DicomImage is given beyond the address space it starts in: 64 MiB,
// four times what one frame of 4096 x 4096 takes unpacked.
constexpr uint64_t kFrameRoom = uint64_t(64) << 20;

// DicomImage's frame 0 on DCMTK's parse of the whole file, within `room`
// more address space (0: the child's bound alone): "frame 0" when it holds
// the reference samples, "other samples", or "no image" with its status.
std::string dicomImageFrame0(const std::string& path, const std::vector<uint16_t>& reference, uint64_t room)
{
    if (room > 0) limitAddressSpace(addressSpaceBytes() + room);
    DcmFileFormat file;
    if (file.loadFile(path.c_str()).bad()) return "not parsed";
    const DicomImage image(&file, EXS_Unknown, 0UL, 0UL, 1UL);
    if (image.getStatus() != EIS_Normal) return "no image " + std::to_string(int(image.getStatus()));
    const DiPixel* pixels = image.getInterData();
    if (!pixels || !pixels->getData() || pixels->getCount() < reference.size()) return "other samples";
    // As the program stores them: modality value + 32768.
    const auto same = [&](const auto* values) {
        for (size_t k = 0; k < reference.size(); ++k)
            if (uint16_t(int64_t(values[k]) + 32768) != reference[k]) return false;
        return true;
    };
    const void* data = pixels->getData();
    bool equal = false;
    switch (pixels->getRepresentation()) {
    case EPR_Uint8: equal = same(static_cast<const Uint8*>(data)); break;
    case EPR_Sint8: equal = same(static_cast<const Sint8*>(data)); break;
    case EPR_Uint16: equal = same(static_cast<const Uint16*>(data)); break;
    case EPR_Sint16: equal = same(static_cast<const Sint16*>(data)); break;
    case EPR_Uint32: equal = same(static_cast<const Uint32*>(data)); break;
    case EPR_Sint32: equal = same(static_cast<const Sint32*>(data)); break;
    }
    return equal ? "frame 0" : "other samples";
}
}  // namespace

// The proof, clock-free: DCMTK's own parse of each file crashes by a signal
// (its parser recurses once per level), asks for more memory than 1 GB (it
// loads every value of a deflated data set, and the position whole), or warns
// once per element of a file of zeros. DicomImage, given frame 0 of packed
// bits, asks for more room than the same frame in a file of its own reads in
// (it unpacks every frame; with no such bound it reads frame 0), or crashes
// (its count of 2^32 samples is 0). The reader reads each of them (or names
// it) in its bounds, above.
TEST(StructureRefusal, DcmtksOwnReadOfTheFilesShowsTheFault)
{
    if (kSanitizedBuild) GTEST_SKIP() << "address-space bounds do not hold under AddressSanitizer";
    TempDir dir;
    const std::vector<DcmtkTrip> trips = dcmtkTrips(dir);
    std::vector<std::function<std::string()>> jobs;
    for (size_t k = 0; k < trips.size(); ++k) {
        const DcmtkTrip& t = trips[k];
        const std::string path = dir / ("f" + std::to_string(k) + ".dcm");
        const std::string one = dir / ("one" + std::to_string(k) + ".dcm");
        t.write(path);
        switch (t.effect) {
        case Effect::ImageAllocationFails:
            // The file and its one frame in the room, and the file without it.
            t.writeOneFrame(one);
            jobs.push_back([path, r = t.reference] { return dicomImageFrame0(path, r, kFrameRoom); });
            jobs.push_back([one, r = t.reference] { return dicomImageFrame0(one, r, kFrameRoom); });
            jobs.push_back([path, r = t.reference] { return dicomImageFrame0(path, r, 0); });
            break;
        case Effect::ImageCrash: jobs.push_back([path, r = t.reference] { return dicomImageFrame0(path, r, 0); }); break;
        default: jobs.push_back([path] { return dcmtksOwnParse(path); }); break;
        }
    }
    const std::vector<ForkedRun> runs = runForkedAll(jobs, ForkLimits{120, 0, 4, uint64_t(1) << 30});
    size_t next = 0;
    std::map<Effect, int> rows;
    for (const DcmtkTrip& t : trips) {
        const ForkedRun& run = runs[next++];
        SCOPED_TRACE(t.name + ": " + run.report);
        ++rows[t.effect];
        switch (t.effect) {
        case Effect::Crash:
        case Effect::ImageCrash:
            EXPECT_TRUE(run.status != -1 && WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGSEGV);
            break;
        case Effect::AllocationFails: EXPECT_EQ(run.report.rfind("allocation failed", 0), 0u); break;
        case Effect::WarnsPerElement: EXPECT_GE(std::stoul(run.report.substr(7)), size_t(1 << 20) / 8 * 9 / 10); break;
        case Effect::ImageAllocationFails: {
            const ForkedRun& oneFrame = runs[next++];
            const ForkedRun& unbounded = runs[next++];
            EXPECT_EQ(run.report.rfind("no image", 0), 0u);
            EXPECT_EQ(oneFrame.report, "frame 0");
            EXPECT_EQ(unbounded.report, "frame 0");
            EXPECT_GT(uint64_t(unbounded.peakKb) << 10, kFrameRoom);
            break;
        }
        }
    }
    // Every kind of trip is there.
    EXPECT_EQ(rows[Effect::Crash], 6);
    EXPECT_EQ(rows[Effect::AllocationFails], 2);
    EXPECT_EQ(rows[Effect::WarnsPerElement], 1);
    EXPECT_EQ(rows[Effect::ImageAllocationFails], 1);
    EXPECT_EQ(rows[Effect::ImageCrash], 1);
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
    const std::vector<ForkedRun> runs = runForkedAll(jobs, phantomReadLimits());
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
    const ForkedRun run = runForked([&] { return phantomReadOutcome(dir.path(), p); }, 60);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.report, "error= slices=8 phantom");
    EXPECT_LT(run.addedKb(), 64L * 1024);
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
    EXPECT_EQ(first["ImagePositionZ"].rFloat(), float(p.origin[2]));
    EXPECT_EQ(first["SeriesNumber"].rInt(), p.seriesNumber);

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
        // Four lines a file per reading of it, three readings: literals, so
        // a larger limit in the code fails the test.
        EXPECT_LE(lines(err), log ? size_t(p.slices) * 3 * 4 : 0u) << err.substr(0, 2000);
        if (log) {
            EXPECT_GT(lines(err), 0u);
        }
    }
}
