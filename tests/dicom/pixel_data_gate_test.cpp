// Compressed slices whose framing or declared size the decoders would misread
// are refused by both routes, quickly, and never decoded.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "dicom_hostile.h"
#include "dicom_test_util.h"
#include "forked_run.h"
#include "slice_decoder.h"

using namespace dicomfx;
using namespace dicomtest;

namespace {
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

struct Case {
    const char* name;
    Codec codec;
    ByteChange change;
};

std::string writeChanged(const std::string& dir, const Case& c)
{
    Phantom p;
    p.rows = p.cols = 24;
    if (c.codec == Codec::JpegBaseline) storeIn8Bits(p);
    const std::string path = dir + "/slice.dcm";
    saveSlice(*phantomSlice(p, 1), path, c.codec);
    std::string bytes = readFile(path);
    c.change(bytes, firstFragment(bytes));
    writeFile(path, bytes);
    return path;
}
}  // namespace

TEST(PixelDataGate, MisframedStreamsAreRefusedByBothRoutes)
{
    const Case cases[] = {
        {"baseline: TEM where DQT is due", Codec::JpegBaseline, firstMarker('\x01')},
        {"baseline: RST0 where DQT is due", Codec::JpegBaseline, firstMarker('\xD0')},
        {"baseline: RST7 where DQT is due", Codec::JpegBaseline, firstMarker('\xD7')},
        {"baseline: SOI where DQT is due", Codec::JpegBaseline, firstMarker('\xD8')},
        {"baseline: EOI where DQT is due", Codec::JpegBaseline, firstMarker('\xD9')},
        {"baseline: reserved marker where DQT is due", Codec::JpegBaseline, firstMarker('\x02')},
        {"baseline: segment length 0", Codec::JpegBaseline, firstLength(0)},
        {"baseline: segment length 1", Codec::JpegBaseline, firstLength(1)},
        {"baseline: segment past the end", Codec::JpegBaseline, firstLength(0xFFFF)},
        {"baseline: no frame header before the scan", Codec::JpegBaseline, noFrameHeader('\xC0')},
        {"lossless: TEM where the frame header is due", Codec::JpegLossless, firstMarker('\x01')},
        {"lossless: no frame header before the scan", Codec::JpegLossless, noFrameHeader('\xC3')},
        {"JPEG-LS: TEM where the frame header is due", Codec::JpegLsLossless, firstMarker('\x01')},
        {"JPEG-LS: segment past the end", Codec::JpegLsLossless, firstLength(0xFFFF)},
        {"RLE: three segments for two", Codec::Rle, rleWord(0, 3)},
        {"RLE: no segment", Codec::Rle, rleWord(0, 0)},
        {"RLE: sixteen segments", Codec::Rle, rleWord(0, 16)},
        {"RLE: first segment not after the header", Codec::Rle, rleWord(1, 60)},
        {"RLE: second segment before the first", Codec::Rle, rleWord(2, 32)},
        {"RLE: second segment at the end of the fragment", Codec::Rle, rleWordFromSize(2, 0)},
        {"RLE: second segment 64 MiB past the fragment", Codec::Rle, rleWordFromSize(2, 64 << 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = writeChanged(dir.path(), c);
        const ForkedRun run = runForked(
            [&] {
                DecodedSlice direct;
                const bool directOk = decodeSliceDirect(path, direct);
                const bool imageOk = decodeSliceWithDicomImage(path)->ok;
                const bool readOk = decodeSlice(path)->ok;
                return std::string(directOk ? "direct " : "") + (imageOk ? "image " : "") + (readOk ? "read" : "");
            },
            20);
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.report, "");
    }
}

// The unchanged files of each codec decode on both routes.
TEST(PixelDataGate, SoundStreamsOfEveryCodecDecode)
{
    const auto keep = [](std::string&, const Span&) {};
    for (Codec codec : {Codec::JpegBaseline, Codec::JpegLossless, Codec::JpegLsLossless, Codec::Rle}) {
        SCOPED_TRACE(int(codec));
        TempDir dir;
        const std::string path = writeChanged(dir.path(), Case{"unchanged", codec, keep});
        EXPECT_TRUE(decodeSliceWithDicomImage(path)->ok);
        EXPECT_TRUE(decodeSlice(path)->ok);
    }
}

// Headers that describe no image this program reads, or one far larger than
// its encoded data could hold.
TEST(PixelDataGate, ImpossibleDeclaredSizesAreRefused)
{
    struct SizeCase {
        const char* name;
        Codec codec;
        Mutation change;
    };
    const auto frames = [](const char* n) { return setTag(DCM_NumberOfFrames, n); };
    const auto samples = [](Uint16 n) { return [n](DcmDataset& ds) { ds.putAndInsertUint16(DCM_SamplesPerPixel, n); }; };
    const auto size = [](Uint16 rows, Uint16 cols) {
        return [rows, cols](DcmDataset& ds) {
            ds.putAndInsertUint16(DCM_Rows, rows);
            ds.putAndInsertUint16(DCM_Columns, cols);
        };
    };
    const SizeCase cases[] = {
        {"two samples per pixel", Codec::JpegLossless, samples(2)},
        {"20225 samples per pixel", Codec::JpegLossless, samples(20225)},
        {"no samples per pixel", Codec::JpegLossless, removeTag(DCM_SamplesPerPixel)},
        {"compressed, 65535 x 65535", Codec::JpegLossless, size(65535, 65535)},
        {"compressed, 4096 x 4096 from a few hundred bytes", Codec::JpegLsLossless, size(4096, 4096)},
        {"uncompressed, 4096 x 4096 from 24 x 24", Codec::Raw, size(4096, 4096)},
        {"a million frames", Codec::Raw, frames("1000000")},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Phantom p;
        p.rows = p.cols = 24;
        const std::string path = dir / "slice.dcm";
        saveSlice(*phantomSlice(p, 0), path, c.codec);
        DcmFileFormat file;
        ASSERT_TRUE(file.loadFile(path.c_str()).good());
        c.change(*file.getDataset());
        ASSERT_TRUE(file.saveFile(path.c_str(), file.getDataset()->getOriginalXfer()).good());
        const ForkedRun run = runForked(
            [&] { return std::string(decodeSliceWithDicomImage(path)->ok ? "image " : "") + (decodeSlice(path)->ok ? "read" : ""); },
            20);
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.report, "");
        EXPECT_LT(run.peakKb, 512L * 1024);
    }
}
