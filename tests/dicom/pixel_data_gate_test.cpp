// The pixel data check before the decoders. Files no route may read are
// refused by both, quickly and within bounded memory; each says what DCMTK
// makes of it without the check: some it refuses by itself, the others it
// misreads (it hangs, crashes, throws, or decodes samples the file does not
// hold), and those are what the check is for. Legal but unusual files are
// read by both routes with the samples of DCMTK's own decode of frame 0.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dicom_hostile.h"
#include "dicom_reference.h"
#include "dicom_test_util.h"
#include "dicom_unusual.h"
#include "forked_run.h"
#include "slice_decoder.h"
#include "sound_pixel_data.h"

using namespace dicomfx;
using namespace dicomtest;

namespace {
constexpr long kPeakKb = 512L * 1024;

// What DCMTK's decoders do with a file when the check is left out: refuse it,
// refuse it only after asking for a frame buffer of gigabytes (resident or
// not, as the allocator has it), or misread it.
enum class WithoutCheck { DcmtkRefuses, DcmtkRefusesAfterAHugeRequest, Misread };

struct RefusedFile {
    std::string name;
    std::function<void(const std::string& path)> write;
    WithoutCheck withoutCheck;
};

using ByteChange = std::function<void(std::string& bytes, const Span& fragment)>;

// The marker segment after SOI (offset 2 of the fragment) changed.
ByteChange firstMarker(char marker)
{
    return [marker](std::string& b, const Span& f) { b[f.at + 3] = marker; };
}

ByteChange firstLength(int length)
{
    return [length](std::string& b, const Span& f) {
        b[f.at + 4] = static_cast<char>(length >> 8);
        b[f.at + 5] = static_cast<char>(length & 0xFF);
    };
}

// Every frame header marker of the stream turned into a comment.
ByteChange noFrameHeader(char sof)
{
    return [sof](std::string& b, const Span& f) {
        const std::string marker{'\xFF', sof};
        for (size_t at = b.find(marker, f.at); at < f.at + f.size; at = b.find(marker, at + 2)) b[at + 1] = '\xFE';
    };
}

ByteChange rleWord(int index, uint32_t value)
{
    return [index, value](std::string& b, const Span& f) { putLe32(b, f.at + 4 * size_t(index), value); };
}

ByteChange rleWordFromSize(int index, int64_t delta)
{
    return [index, delta](std::string& b, const Span& f) { rleWord(index, uint32_t(int64_t(f.size) + delta))(b, f); };
}

Phantom small(Codec codec)
{
    Phantom p;
    p.rows = p.cols = 24;
    if (codec == Codec::JpegBaseline) storeIn8Bits(p);
    return p;
}

// A 24 x 24 phantom slice in the codec with its stream's bytes changed.
RefusedFile streamChange(const char* name, Codec codec, ByteChange change, WithoutCheck without)
{
    return {name,
            [codec, change](const std::string& path) {
                saveSlice(*phantomSlice(small(codec), 1), path, codec);
                std::string bytes = readFile(path);
                change(bytes, firstFragment(bytes));
                writeFile(path, bytes);
            },
            without};
}

// The same slice with its header changed.
RefusedFile headerChange(const char* name, Codec codec, Mutation change, WithoutCheck without)
{
    return {name,
            [codec, change](const std::string& path) {
                auto file = phantomSlice(small(codec), 0);
                saveSlice(*file, path, codec);
                DcmFileFormat saved;
                if (saved.loadFile(path.c_str()).bad()) throw std::runtime_error("cannot reload");
                change(*saved.getDataset());
                if (saved.saveFile(path.c_str(), saved.getDataset()->getOriginalXfer()).bad())
                    throw std::runtime_error("cannot save");
            },
            without};
}

RefusedFile hostile(const char* name, WithoutCheck without)
{
    for (const HostileFile& h : hostileFiles())
        if (std::string(h.name) == name)
            return {name, [write = h.write](const std::string& path) { write(path, small(Codec::Raw), 0); }, without};
    throw std::runtime_error(std::string("no hostile file ") + name);
}

Mutation size(Uint16 rows, Uint16 cols)
{
    return [rows, cols](DcmDataset& ds) {
        ds.putAndInsertUint16(DCM_Rows, rows);
        ds.putAndInsertUint16(DCM_Columns, cols);
    };
}

std::vector<RefusedFile> refusedFiles()
{
    using W = WithoutCheck;
    const auto samples = [](Uint16 n) { return [n](DcmDataset& ds) { ds.putAndInsertUint16(DCM_SamplesPerPixel, n); }; };
    return {
        // DCMTK's bit-depth scan never leaves a TEM marker.
        streamChange("baseline: TEM where DQT is due", Codec::JpegBaseline, firstMarker('\x01'), W::Misread),
        streamChange("lossless: TEM where the frame header is due", Codec::JpegLossless, firstMarker('\x01'), W::Misread),
        streamChange("JPEG-LS: TEM where the frame header is due", Codec::JpegLsLossless, firstMarker('\x01'),
                     W::DcmtkRefuses),
        // It steps over a frame header it does not know, into the scan.
        hostile("JPEG lossless, endless bit depth scan", W::Misread),
        hostile("JPEG baseline, endless bit depth scan", W::Misread),
        // Standalone markers, lengths and missing frame headers the walk refuses.
        streamChange("baseline: RST0 where DQT is due", Codec::JpegBaseline, firstMarker('\xD0'), W::DcmtkRefuses),
        streamChange("baseline: segment length 0", Codec::JpegBaseline, firstLength(0), W::DcmtkRefuses),
        streamChange("baseline: segment past the end", Codec::JpegBaseline, firstLength(0xFFFF), W::DcmtkRefuses),
        streamChange("JPEG-LS: segment past the end", Codec::JpegLsLossless, firstLength(0xFFFF), W::DcmtkRefuses),
        streamChange("baseline: no frame header before the scan", Codec::JpegBaseline, noFrameHeader('\xC0'),
                     W::DcmtkRefuses),
        streamChange("lossless: no frame header before the scan", Codec::JpegLossless, noFrameHeader('\xC3'),
                     W::DcmtkRefuses),
        // RLE: DCMTK checks the segment count and order itself, not where
        // the segments lie.
        streamChange("RLE: three segments for two", Codec::Rle, rleWord(0, 3), W::DcmtkRefuses),
        streamChange("RLE: second segment before the first", Codec::Rle, rleWord(2, 32), W::DcmtkRefuses),
        streamChange("RLE: first segment not after the header", Codec::Rle, rleWord(1, 60), W::Misread),
        streamChange("RLE: second segment at the end of the fragment", Codec::Rle, rleWordFromSize(2, 0), W::Misread),
        streamChange("RLE: second segment 64 MiB past the fragment", Codec::Rle, rleWordFromSize(2, 64 << 20),
                     W::Misread),
        // Declared sizes.
        headerChange("two samples per pixel", Codec::JpegLossless, samples(2), W::DcmtkRefuses),
        headerChange("20225 samples per pixel", Codec::JpegLossless, samples(20225), W::DcmtkRefuses),
        headerChange("compressed, 65535 x 65535", Codec::JpegLossless, size(65535, 65535),
                     W::DcmtkRefusesAfterAHugeRequest),
        headerChange("uncompressed, a million frames from one", Codec::Raw, setTag(DCM_NumberOfFrames, "1000000"),
                     W::Misread),
        headerChange("uncompressed, 4096 x 4096 from 24 x 24", Codec::Raw, size(4096, 4096), W::DcmtkRefuses),
        hostile("16384 x 16384 from 1 MiB", W::DcmtkRefusesAfterAHugeRequest),
        hostile("size that wraps", W::DcmtkRefusesAfterAHugeRequest),
    };
}

// "refused" when no decoder read the file, else the routes that did.
std::string routesThatRead(const std::string& path)
{
    DecodedSlice direct;
    const bool directOk = decodeSliceDirect(path, direct);
    const bool imageOk = decodeSliceWithDicomImage(path)->ok;
    const bool readOk = decodeSlice(path)->ok;
    const std::string read = std::string(directOk ? "direct " : "") + (imageOk ? "image " : "") + (readOk ? "read" : "");
    return read.empty() ? "refused" : read;
}

// Both routes on the loaded header, without the check.
std::string routesThatReadUnchecked(const std::string& path)
{
    DcmFileFormat file;
    if (!loadSliceHeader(path, file)) return "refused";
    DecodedSlice direct;
    if (decodeLoadedSlice(*file.getDataset(), direct)) return "direct";
    return decodeCheckedWithDicomImage(*file.getDataset())->ok ? "image" : "refused";
}

// What a run without the check shows, as the rows give it.
WithoutCheck seen(const ForkedRun& run, WithoutCheck expected)
{
    if (!run.ended || run.report != "refused") return WithoutCheck::Misread;
    if (expected == WithoutCheck::DcmtkRefusesAfterAHugeRequest) return expected;
    return run.peakKb < kPeakKb ? WithoutCheck::DcmtkRefuses : WithoutCheck::Misread;
}

// Each file written, then given to the job in a child of its own, all at once.
std::vector<ForkedRun> runEach(const std::vector<RefusedFile>& files, const std::string& dir,
                               std::string (*job)(const std::string&), double seconds)
{
    std::vector<std::function<std::string()>> jobs;
    for (size_t k = 0; k < files.size(); ++k) {
        const std::string path = dir + "/file" + std::to_string(k) + ".dcm";
        files[k].write(path);
        jobs.push_back([job, path] { return job(path); });
    }
    return runForkedAll(jobs, seconds);
}
}  // namespace

TEST(PixelDataGate, FilesNoRouteMayReadAreRefusedQuickly)
{
    const std::vector<RefusedFile> files = refusedFiles();
    TempDir dir;
    const std::vector<ForkedRun> runs = runEach(files, dir.path(), routesThatRead, 60);
    for (size_t k = 0; k < files.size(); ++k) {
        SCOPED_TRACE(files[k].name);
        EXPECT_TRUE(runs[k].ended);
        EXPECT_EQ(runs[k].report, "refused");
        EXPECT_LT(runs[k].peakKb, kPeakKb);
    }
}

// Without the check, the rows marked as misread hang, crash, throw or decode
// what the file does not hold; the others DCMTK refuses by itself, and say
// only that the check takes nothing DCMTK would refuse.
TEST(PixelDataGate, WithoutTheCheckDcmtkMisreadsTheMarkedFiles)
{
    const std::vector<RefusedFile> files = refusedFiles();
    TempDir dir;
    const std::vector<ForkedRun> runs = runEach(files, dir.path(), routesThatReadUnchecked, 5);
    for (size_t k = 0; k < files.size(); ++k) {
        SCOPED_TRACE(files[k].name + ": ended " + std::to_string(runs[k].ended) + ", " + runs[k].report + ", " +
                     std::to_string(runs[k].peakKb) + " KiB");
        EXPECT_EQ(seen(runs[k], files[k].withoutCheck), files[k].withoutCheck);
    }
}

namespace {
std::vector<uint16_t> samplesOf(const cArray& a)
{
    const uint16_t* p = a.ptr<uint16_t>();
    return p ? std::vector<uint16_t>(p, p + size_t(a.width) * size_t(a.height)) : std::vector<uint16_t>();
}

// The samples the reader sends for a directory of this one file, strict
// checks off.
std::vector<uint16_t> readerSamples(const std::string& dir)
{
    ReadRun run(request(dir, 0));
    if (!run.error.empty() || run.sink.events.size() != 3) return {};
    return samplesOf(run.sink.events[1]["data"].rCa());
}
}  // namespace

// Each passes the check. Grey files: the reader, the direct route (where it
// takes the file) and the DicomImage route give DCMTK's own samples of frame
// 0. Colour files (which DCMTK decodes too) the reader leaves: it reads grey
// images only.
TEST(PixelDataGate, LegalUnusualFilesAreReadAsDcmtkReadsThem)
{
    forEachSmallUnusualFile([](const UnusualFile& u, const std::string& path) {
        SCOPED_TRACE(u.name);
        DcmFileFormat header;
        ASSERT_TRUE(loadSliceHeader(path, header));
        EXPECT_TRUE(soundPixelData(*header.getDataset()));
        if (!u.grey) {
            EXPECT_FALSE(decodeSlice(path)->ok);
            return;
        }
        const std::vector<uint16_t> reference = dcmtkFrame0(path);
        ASSERT_FALSE(reference.empty());
        EXPECT_TRUE(readerSamples(std::filesystem::path(path).parent_path()) == reference);
        EXPECT_TRUE(samplesOf(decodeSliceWithDicomImage(path)->data) == reference);
        DecodedSlice direct;
        if (decodeSliceDirect(path, direct)) {
            EXPECT_TRUE(samplesOf(direct.data) == reference);
        }
    });
}

namespace {
long residentKb()
{
    long pages = 0, resident = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f && std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    if (f) std::fclose(f);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}
}  // namespace

// 520 frames of 512 x 512 (272 MB): the first is read, and only it.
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
        const ForkedRun run = runForked(
            [&] {
                const std::string start = std::to_string(residentKb()) + " ";
                return start + (readerSamples(dir.path()) == expected ? "frame 0" : "other");
            },
            60);
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.report.substr(run.report.find(' ') + 1), "frame 0");
        const long startKb = std::atol(run.report.c_str());
        // One frame is half a megabyte; all of them would be 272 MB.
        EXPECT_LT(run.peakKb - startKb, 128L * 1024);
    }
}
