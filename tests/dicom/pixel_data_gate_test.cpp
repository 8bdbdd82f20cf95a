// The pixel data check before the decoders. Files no route may read are
// refused by both, quickly and within bounded memory; those only the check
// refuses are misread by DCMTK without it (it loops, crashes, takes far more
// memory or work than the image is worth, hands on other samples than the
// file's clean copy, or reads a file the format forbids). Legal but unusual
// files are read by both routes with the samples of DCMTK's own decode of
// frame 0.
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <dcmtk/dcmjpeg/djcodecd.h>

#include "array_samples.h"
#include "dicom_reference.h"
#include "dicom_test_util.h"
#include "dicom_unusual.h"
#include "forked_run.h"
#include "refused_files.h"
#include "sanitized_build.h"
#include "dicom_hostile.h"
#include "file_bytes.h"
#include "frame_zero.h"
#include "slice_file.h"
#include "slice_decoder.h"

using namespace dicomfx;
using namespace dicomtest;

namespace {
constexpr long kPeakKb = 512L * 1024;

// The samples the reader sends for a directory of this one file, strict
// checks off.
std::vector<uint16_t> readerSamples(const std::string& dir)
{
    ReadRun run(request(dir, 0));
    if (!run.error.empty() || run.sink.events.size() != 3) return {};
    return samplesOf(run.sink.events[1]["data"].rCa());
}

// "refused" when no decoder read the file, else the routes that did: the
// direct decoder, DicomImage, the slice decoder and the reader of the file's
// directory (which reads uncompressed samples where the header pass found
// them).
std::string routesThatRead(const std::string& path)
{
    DecodedSlice direct;
    const bool directOk = decodeSliceDirect(path, direct);
    const bool imageOk = decodeSliceWithDicomImage(path)->ok;
    const bool readOk = decodeSlice(path)->ok;
    const bool readerOk = !readerSamples(std::filesystem::path(path).parent_path()).empty();
    const std::string read = std::string(directOk ? "direct " : "") + (imageOk ? "image " : "") +
                             (readOk ? "read " : "") + (readerOk ? "reader" : "");
    return read.empty() ? "refused" : read;
}

// The samples of a route, short enough for a report: their count and FNV-1a
// over their bytes; "refused" when the route did not read the file.
std::string digestOf(bool ok, const cArray& data)
{
    if (!ok) return "refused";
    const uint16_t* p = data.ptr<uint16_t>();
    const size_t count = p && data.elemType == tUshort ? size_t(data.width) * size_t(data.height) : 0;
    uint64_t h = 14695981039346656037ull;
    for (size_t k = 0; k < count; ++k)
        for (const int shift : {0, 8}) h = (h ^ ((p[k] >> shift) & 0xFF)) * 1099511628211ull;
    return std::to_string(count) + ":" + std::to_string(h);
}

// Both routes on DCMTK's own parse of the file, without the check: "refused",
// or what each read ("direct DIGEST image DIGEST").
std::string routesThatReadUnchecked(const std::string& path)
{
    DcmFileFormat file;
    if (file.loadFile(path.c_str(), EXS_Unknown, EGL_noChange, 4096).bad()) return "refused";
    DecodedSlice direct;
    const std::string directRead = digestOf(decodeLoadedSlice(*file.getDataset(), direct), direct.data);
    const std::unique_ptr<DecodedSlice> image = decodeCheckedWithDicomImage(*file.getDataset());
    const std::string imageRead = digestOf(image->ok, image->data);
    if (directRead == "refused" && imageRead == "refused") return "refused";
    return "direct " + directRead + " image " + imageRead;
}

// DCMTK's JPEG decoding, counted in a child: the marker words its bit-depth
// scan reads, and the steps its IJG decoders report to a progress monitor
// (one per row of blocks of each scan, and per output row). This program
// defines DJCodecDecoder::readUint16 and jpegN_start_decompress, so
// libdcmjpeg's calls to them come here first. Past its bound the child ends
// at once, with the counter's exit status.
constexpr int kPastMarkerWords = 77;
constexpr int kPastDecoderSteps = 78;
uint64_t markerWordBound = 0, decoderStepBound = 0;  // 0: not counted
uint64_t markerWords = 0, decoderSteps = 0;

template <class Function> Function dcmtksOwn(const char* symbol)
{
    void* own = ::dlsym(RTLD_NEXT, symbol);
    if (!own) std::abort();
    return reinterpret_cast<Function>(own);
}

// The head of the IJG libraries' decompression object and their progress
// monitor.
struct IjgProgress {
    void (*monitor)(void* cinfo);
    long passCounter, passLimit;
    int completedPasses, totalPasses;
};
struct IjgCommon {
    void* err;
    void* mem;
    IjgProgress* progress;
};
IjgProgress stepCounter{[](void*) {
                            if (++decoderSteps > decoderStepBound) _exit(kPastDecoderSteps);
                        },
                        0, 0, 0, 0};

int startDecompress(const char* symbol, void* cinfo)
{
    using Own = int (*)(void*);
    const Own own = dcmtksOwn<Own>(symbol);
    if (decoderStepBound > 0) static_cast<IjgCommon*>(cinfo)->progress = &stepCounter;
    return own(cinfo);
}

// The job, its work counted within the bounds: sixteen times the file's
// bytes in marker words (a scan that ends reads at most one per byte), and
// the row's decoder steps.
std::string countedUnchecked(const std::string& path, uint64_t steps)
{
    markerWordBound = 16 * uint64_t(fileSize(path));
    decoderStepBound = steps;
    return routesThatReadUnchecked(path);
}
}  // namespace

Uint16 DJCodecDecoder::readUint16(const Uint8* data)
{
    using Own = Uint16 (*)(const Uint8*);
    static const Own own = dcmtksOwn<Own>("_ZN14DJCodecDecoder10readUint16EPKh");
    if (markerWordBound > 0 && ++markerWords > markerWordBound) _exit(kPastMarkerWords);
    return own(data);
}

extern "C" int jpeg8_start_decompress(void* cinfo) { return startDecompress("jpeg8_start_decompress", cinfo); }
extern "C" int jpeg12_start_decompress(void* cinfo) { return startDecompress("jpeg12_start_decompress", cinfo); }
extern "C" int jpeg16_start_decompress(void* cinfo) { return startDecompress("jpeg16_start_decompress", cinfo); }

namespace {
// Each file written alone in a directory, then given to the job in a child
// of its own.
std::vector<ForkedRun> runEach(const std::vector<RefusedFile>& files, const std::string& dir,
                               std::string (*job)(const std::string&), const ForkLimits& limits)
{
    std::vector<std::function<std::string()>> jobs;
    for (size_t k = 0; k < files.size(); ++k) {
        const std::string alone = dir + "/" + std::to_string(k);
        std::filesystem::create_directories(alone);
        const std::string path = alone + "/slice.dcm";
        files[k].write(path);
        jobs.push_back([job, path] { return job(path); });
    }
    return runForkedAll(jobs, limits);
}
}  // namespace

TEST(PixelDataGate, FilesNoRouteMayReadAreRefusedQuickly)
{
    const std::vector<RefusedFile> files = refusedFiles();
    TempDir dir;
    const std::vector<ForkedRun> runs = runEach(files, dir.path(), routesThatRead, ForkLimits{60, 2 * kPeakKb});
    for (size_t k = 0; k < files.size(); ++k) {
        SCOPED_TRACE(files[k].name);
        EXPECT_TRUE(runs[k].ended);
        EXPECT_EQ(runs[k].report, "refused");
        EXPECT_LT(runs[k].peakKb, kPeakKb);
    }
}

// The proof that each row marked as needing the check does: without it,
// DCMTK's read of the file shows its effect. A crash by a signal; a peak of
// memory beyond the bound; a route that reads the file and its clean copy
// with other samples; the bit-depth scan past its bound of marker words; the
// decoder's steps past the row's count, where the clean copy's stay within
// it; or a read of a file the format forbids, with its clean copy's samples.
// The time limit is a safety net, over twenty times the slowest child (2.7 s
// alone).
TEST(PixelDataGate, WithoutTheCheckTheMarkedFilesAreMisread)
{
    std::vector<RefusedFile> marked;
    for (RefusedFile& f : refusedFiles())
        if (f.withoutCheck == WithoutCheck::NeedsTheCheck) marked.push_back(std::move(f));
    TempDir dir;
    std::vector<std::function<std::string()>> jobs;
    for (size_t k = 0; k < marked.size(); ++k) {
        const std::string path = dir / (std::to_string(k) + ".dcm"), clean = dir / (std::to_string(k) + "-clean.dcm");
        marked[k].write(path);
        jobs.push_back([path, steps = marked[k].steps] { return countedUnchecked(path, steps); });
        if (marked[k].writeClean) marked[k].writeClean(clean);
        jobs.push_back([clean, steps = marked[k].steps, has = bool(marked[k].writeClean)] {
            return has ? countedUnchecked(clean, steps) : "no clean copy";
        });
    }
    const std::vector<ForkedRun> runs = runForkedAll(jobs, ForkLimits{60, 2 * kPeakKb, 4});
    // Each route's samples ("refused" when it did not read the file); none
    // when the child did not end.
    const auto routes = [](const ForkedRun& r) {
        std::istringstream in(r.report);
        std::string route, read;
        std::map<std::string, std::string> out;
        while (r.ended && in >> route >> read) out[route] = read;
        return out;
    };
    for (size_t k = 0; k < marked.size(); ++k) {
        const ForkedRun& run = runs[2 * k];
        const ForkedRun& clean = runs[2 * k + 1];
        SCOPED_TRACE(marked[k].name + ": ended " + std::to_string(run.ended) + ", status " +
                     std::to_string(run.status) + ", " + run.report + ", " + std::to_string(run.peakKb) +
                     " KiB; clean: " + clean.report);
        EXPECT_FALSE(run.ended && run.report == "refused" && run.peakKb < kPeakKb);
        const bool exited = run.status != -1 && WIFEXITED(run.status);
        // The routes that read the file, those of them that give the clean
        // copy's samples, and those that read both with other samples.
        size_t read = 0, same = 0, other = 0;
        for (const auto& [route, samples] : routes(run)) {
            if (samples == "refused") continue;
            const std::string cleanRead = routes(clean)[route];
            ++read;
            same += cleanRead == samples;
            other += cleanRead != samples && cleanRead != "refused" && !cleanRead.empty();
        }
        switch (marked[k].misread) {
        case Misread::None: ADD_FAILURE() << "no effect named"; break;
        // A sanitizer catches the signal and ends the child with its own status.
        case Misread::Signal:
            EXPECT_TRUE(run.signal != 0 || ((kSanitizedBuild || kThreadSanitizedBuild) && exited &&
                                            WEXITSTATUS(run.status) != 0 && run.report.empty()));
            break;
        case Misread::Memory: EXPECT_TRUE(run.overMemory || run.peakKb > kPeakKb); break;
        case Misread::OtherSamples: EXPECT_GT(other, 0u); break;
        case Misread::EndlessBitDepthScan: EXPECT_TRUE(exited && WEXITSTATUS(run.status) == kPastMarkerWords); break;
        case Misread::DecoderSteps:
            EXPECT_TRUE(exited && WEXITSTATUS(run.status) == kPastDecoderSteps);
            if (marked[k].writeClean) {
                EXPECT_TRUE(clean.ended && clean.report != "refused");
            }
            break;
        case Misread::ForbiddenFileRead:
            EXPECT_GT(read, 0u);
            EXPECT_EQ(same, read);
            break;
        }
    }
}

// Files DCMTK misreads on its own: the reader and every route read frame 0
// as DCMTK reads the same frame in a plain file, within the same bounds.
TEST(PixelDataGate, FilesDcmtkMisreadsOnItsOwnReadAsTheirFrame0)
{
    const std::vector<ReadPastFile> files = readPastFiles();
    TempDir dir;
    std::vector<std::function<std::string()>> jobs;
    for (size_t k = 0; k < files.size(); ++k) {
        const std::string alone = dir / std::to_string(k);
        std::filesystem::create_directories(alone);
        const std::string path = alone + "/slice.dcm";
        files[k].write(path);
        jobs.push_back([path, reference = files[k].reference(dir / ("reference" + std::to_string(k)))] {
            DecodedSlice direct;
            const bool directSame = !decodeSliceDirect(path, direct) || samplesOf(direct.data) == reference;
            const bool same = !reference.empty() && directSame &&
                              samplesOf(decodeSliceWithDicomImage(path)->data) == reference &&
                              samplesOf(decodeSlice(path)->data) == reference &&
                              readerSamples(std::filesystem::path(path).parent_path()) == reference;
            return same ? "frame 0" : "other";
        });
    }
    // The sanitizers' memory is not the read's: bounded in the plain build only.
    const bool plain = !kSanitizedBuild && !kThreadSanitizedBuild;
    const std::vector<ForkedRun> runs = runForkedAll(jobs, ForkLimits{plain ? 60.0 : 240.0, plain ? 2 * kPeakKb : 0});
    for (size_t k = 0; k < files.size(); ++k) {
        SCOPED_TRACE(files[k].name);
        EXPECT_TRUE(runs[k].ended);
        EXPECT_EQ(runs[k].report, "frame 0");
        if (plain) {
            EXPECT_LT(runs[k].peakKb, kPeakKb);
        }
    }
}

// Each passes the check. Grey files: the reader, the direct route (where it
// takes the file) and the DicomImage route give DCMTK's own samples of frame
// 0 (of the same frame in one fragment, for a frame in small fragments). Colour files (which DCMTK decodes too) the reader leaves: it reads grey
// images only.
TEST(PixelDataGate, LegalUnusualFilesAreReadAsDcmtkReadsThem)
{
    forEachSmallUnusualFile([](const UnusualFile& u, const std::string& path) {
        SCOPED_TRACE(u.name);
        EXPECT_TRUE(checkTakes(path));
        if (!u.grey) {
            EXPECT_FALSE(decodeSlice(path)->ok);
            return;
        }
        const std::vector<uint16_t> reference = referenceFrame0(u, path);
        ASSERT_FALSE(reference.empty());
        EXPECT_TRUE(readerSamples(std::filesystem::path(path).parent_path()) == reference);
        EXPECT_TRUE(samplesOf(decodeSliceWithDicomImage(path)->data) == reference);
        DecodedSlice direct;
        if (decodeSliceDirect(path, direct)) {
            EXPECT_TRUE(samplesOf(direct.data) == reference);
        }
    });
}

// 520 frames of 512 x 512 (272 MB), and 3000 with an overlay in their unused
// bits (1.5 GiB): the first is read, and only it.
TEST(PixelDataGate, OfAHugeMultiFrameFileOnlyTheFirstFrameIsRead)
{
    for (const UnusualFile& u : unusualFiles()) {
        if (!u.large) continue;
        SCOPED_TRACE(u.name);
        TempDir dir;
        u.write(dir / "frames.dcm");
        const std::vector<uint16_t> expected = u.expected();
        // The child starts with this process's pages; what the read adds is
        // the peak beyond them.
        const ForkedRun run =
            runForked([&] { return std::string(readerSamples(dir.path()) == expected ? "frame 0" : "other"); }, 60);
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.report, "frame 0");
        // One frame is half a megabyte; all of them would be 272 MB or more.
        EXPECT_LT(run.addedKb(), 128L * 1024);
    }
}

namespace {
// A JPEG lossless slice whose one frame is in `fragments` fragments: its
// stream in two, with empty ones between them.
void writeFrameInFragments(const std::string& path, const Phantom& p, size_t fragments)
{
    writeEmptyFragments(path, p, 0, 0);
    std::string b = readFile(path);
    const Span first = firstFragment(b);
    std::string empty;
    empty.reserve((fragments - 2) * 8);
    for (size_t k = 2; k < fragments; ++k) empty += std::string("\xFE\xFF\x00\xE0\0\0\0\0", 8);
    b.insert(first.at + first.size, empty);
    writeFile(path, b);
}

// The same slice with its one fragment declaring `length` bytes, the stream's
// own followed by a hole.
void writeFragmentOf(const std::string& path, const Phantom& p, uint32_t length)
{
    saveSlice(*phantomSlice(p, 0), path, Codec::JpegLossless);
    std::string b = readFile(path);
    const Span f = firstFragment(b);
    putLe32(b, f.at - 4, length);
    writeWithHole(path, b.substr(0, f.at + f.size), length - f.size, std::string("\xFE\xFF\xDD\xE0\0\0\0\0", 8));
}

std::string frameOutcome(const std::string& path, const Phantom& p)
{
    SliceFile file(path);
    std::string reason;
    if (!file.readHeader(reason) || !file.readFrame(reason)) return reason;
    return samplesOf(decodeSlice(path)->data) == expectedFrame(p, 0) ? "read" : "other samples";
}
}  // namespace

// Frame 0 of compressed data takes at most 1,048,576 fragments and 256 MiB of
// them from its file: at each bound the frame is read, past it refused before
// its bytes are read.
TEST(PixelDataGate, FrameZeroIsBoundedInFragmentsAndBytes)
{
    Phantom p;
    p.rows = p.cols = 16;
    TempDir dir;
    const size_t most = size_t(kMostFrameFragments);
    const uint32_t mostBytes = uint32_t(kMostEncodedFrameBytes);
    struct Case {
        const char* name;
        std::function<void(const std::string&)> write;
        std::string outcome;
    };
    const Case cases[] = {
        {"1,048,576 fragments", [&](const std::string& path) { writeFrameInFragments(path, p, most); }, "read"},
        {"1,048,577 fragments", [&](const std::string& path) { writeFrameInFragments(path, p, most + 1); },
         "its first frame is in more than 1,048,576 fragments"},
        // Zeros after the stream's EOI: the decoder stops there.
        {"a fragment of 256 MiB", [&](const std::string& path) { writeFragmentOf(path, p, mostBytes); }, "read"},
        {"a fragment of 256 MiB and 2 bytes", [&](const std::string& path) { writeFragmentOf(path, p, mostBytes + 2); },
         "its first frame is longer than 256 MiB"},
    };
    std::vector<std::function<std::string()>> jobs;
    for (size_t k = 0; k < std::size(cases); ++k) {
        const std::string path = dir / (std::to_string(k) + ".dcm");
        cases[k].write(path);
        jobs.push_back([path, p] { return frameOutcome(path, p); });
    }
    const std::vector<ForkedRun> runs = runForkedAll(jobs, ForkLimits{60, 0, 2});
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].name);
        EXPECT_TRUE(runs[k].ended);
        EXPECT_EQ(runs[k].report, cases[k].outcome);
    }
}
