// The unusual files are what their names say, and DCMTK reads each of them
// (those that spread frame 0 over small fragments, as that frame in one):
// frame 0 decodes, to the phantom's samples where the codec is lossless.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmimgle/dcmimage.h>

#include "dicom_hostile.h"
#include "dicom_overlay_lut.h"
#include "dicom_reference.h"
#include "dicom_reframe.h"
#include "dicom_unusual.h"
#include "jpeg_segments.h"

using namespace dicomfx;

namespace {
// Concatenates the fragments in order into the one stream a decoder sees, so segment offsets found
// in the result count straight across fragment boundaries.
std::string joined(const Fragments& fragments)
{
    std::string s;
    for (const std::string& f : fragments) s += f;
    return s;
}

// Keeps only the marker byte of each header segment, in stream order, so a test can check the
// order of segments without their contents.
std::vector<uint8_t> markers(const std::string& stream)
{
    std::vector<uint8_t> out;
    for (const JpegSegment& s : headerSegments(stream)) out.push_back(s.marker);
    return out;
}

// Each frame's first fragment, found through a filled offset table.
std::vector<size_t> framesByOffsetTable(const PixelSequence& seq)
{
    std::vector<size_t> starts;
    // Walks the table four bytes at a time; each little-endian entry is a frame's byte offset
    // counted from the start of the first fragment item.
    for (size_t at = 0; at + 4 <= seq.offsetTable.size(); at += 4) {
        uint32_t offset = 0;
        // Each fragment adds its size plus 8, the item tag and length before its bytes, until the
        // running offset reaches the entry.
        size_t f = 0;
        while (f < seq.fragments.size() && offset < le32(seq.offsetTable, at)) offset += uint32_t(seq.fragments[f++].size() + 8);
        // An entry that lands exactly on an item gives that fragment's index; one that falls
        // inside an item or past the last gives fragments.size(), which no real start equals.
        // Example: fragments of 100 and 200 bytes, entry 108 gives 1, entry 50 gives 2.
        starts.push_back(offset == le32(seq.offsetTable, at) ? f : seq.fragments.size());
    }
    return starts;
}

// Indices of the fragments whose first bytes equal head; a fragment shorter than head never
// matches, since compare then sees strings of different lengths.
std::vector<size_t> fragmentsStartingWith(const PixelSequence& seq, const std::string& head)
{
    std::vector<size_t> out;
    for (size_t f = 0; f < seq.fragments.size(); ++f)
        if (seq.fragments[f].compare(0, head.size(), head) == 0) out.push_back(f);
    return out;
}
}  // namespace

// For each small unusual file, DCMTK must decode frame 0, and grey files must give samples, equal
// to the expected ones where those are known.
TEST(UnusualFixtures, DcmtkDecodesFrame0OfEach)
{
    forEachSmallUnusualFile([](const UnusualFile& u, const std::string& path) {
        SCOPED_TRACE(u.name);
        // For files not marked grey, the test checks only that frame 0 decodes and that
        // dcmtkFrame0 gives back no samples for it.
        if (!u.grey) {
            EXPECT_TRUE(dcmtkDecodesFrame0(path));
            EXPECT_TRUE(dcmtkFrame0(path).empty());
            return;
        }
        // A frame in small fragments: DCMTK reads the same frame in one.
        if (!u.oneFragment) {
            EXPECT_TRUE(dicomImageReads(path));
        }
        const std::vector<uint16_t> frame = referenceFrame0(u, path);
        ASSERT_FALSE(frame.empty());
        const std::vector<uint16_t> expected = u.expected();
        // An empty expected() skips the comparison, so such a file need only decode to some
        // samples.
        if (!expected.empty()) {
            EXPECT_TRUE(frame == expected);
        }
    });
}

// The extra segments and fill bytes change nothing of the decoded samples.
TEST(UnusualFixtures, LossyBaselineDecodesAsWithoutTheExtraBytes)
{
    TempDir dir;
    Phantom p = unusualPhantom();
    // The slice goes to 8-bit storage first, and the plain file is encoded with the same baseline
    // codec the two unusual files use.
    storeIn8Bits(p);
    saveSlice(*phantomSlice(p, kUnusualSlice), dir / "plain.dcm", Codec::JpegBaseline);
    const std::vector<uint16_t> plain = dcmtkFrame0(dir / "plain.dcm");
    // One sample per pixel, so an empty or truncated decode fails here, before the comparisons.
    ASSERT_EQ(plain.size(), size_t(p.rows) * p.cols);
    writeJpegWithExtraSegments(dir / "segments.dcm", Codec::JpegBaseline);
    writeJpegWithFillBytes(dir / "fill.dcm", Codec::JpegBaseline);
    // Exact equality: extra segments and fill bytes must leave every decoded sample unchanged.
    EXPECT_TRUE(dcmtkFrame0(dir / "segments.dcm") == plain);
    EXPECT_TRUE(dcmtkFrame0(dir / "fill.dcm") == plain);
}

TEST(UnusualFixtures, FirstFragmentEndsInsideDhtAfterTheFrameHeader)
{
    TempDir dir;
    writeJpegSplitInDht(dir / "f.dcm");
    const PixelSequence seq = readPixelSequence(dir / "f.dcm");
    // More than two fragments, so the scan data lies beyond a second fragment boundary.
    ASSERT_GT(seq.fragments.size(), 2u);
    const size_t first = seq.fragments[0].size();
    // Segments are found on the joined stream, so their at and end() are offsets across all
    // fragments and can be compared with the first fragment's size.
    const std::vector<JpegSegment> segments = headerSegments(joined(seq.fragments));
    const JpegSegment* sof = findSegment(segments, 0xC3);
    const JpegSegment* sos = findSegment(segments, 0xDA);
    ASSERT_TRUE(sof && sos);
    EXPECT_LE(sof->end(), first);  // the precision byte with it
    bool insideDht = false;
    // The split is found when a Huffman table segment starts after the frame header and inside
    // fragment 0 but ends beyond it.
    for (const JpegSegment& s : segments) insideDht |= s.marker == 0xC4 && s.at > sof->at && s.at < first && s.end() > first;
    EXPECT_TRUE(insideDht);
    EXPECT_GT(sos->at, first);
    // Each fragment must have an even length, as DICOM items require.
    for (const std::string& f : seq.fragments) EXPECT_EQ(f.size() % 2, 0u);
}

TEST(UnusualFixtures, FramesSpreadOverFragments)
{
    struct Case {
        const char* name;
        void (*write)(const std::string&);
        bool table;
        const char* frameStart;
    };
    // frameStart is the byte run that opens the first fragment of every frame; for JPEG-LS it
    // includes the frame header marker after the start of image.
    const Case cases[] = {
        {"JPEG lossless, offset table", [](const std::string& p) { writeJpegFramesInFragments(p, true); }, true,
         "\xFF\xD8"},
        {"JPEG lossless, no offset table", [](const std::string& p) { writeJpegFramesInFragments(p, false); }, false,
         "\xFF\xD8"},
        {"JPEG-LS, no offset table", writeJpegLsFramesInFragments, false, "\xFF\xD8\xFF\xF7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.write(dir / "f.dcm");
        EXPECT_EQ(imageHeaderOf(dir / "f.dcm").frames, 3);
        const PixelSequence seq = readPixelSequence(dir / "f.dcm");
        // Only frame openers may begin with frameStart, so exactly three matches mean the
        // continuation fragments start with other bytes.
        const std::vector<size_t> starts = fragmentsStartingWith(seq, c.frameStart);
        ASSERT_EQ(starts.size(), 3u);
        EXPECT_EQ(starts[0], 0u);
        EXPECT_GE(seq.fragments.size(), 9u);
        // Every frame spans at least three fragments; the last frame counts up to the end.
        // Example: starts {0, 3, 7} with 10 fragments gives 3, 4 and 3.
        for (size_t k = 0; k < 3; ++k) EXPECT_GE((k + 1 < 3 ? starts[k + 1] : seq.fragments.size()) - starts[k], 3u);
        // With a table, one 4-byte entry per frame, 3 × 4 = 12 bytes; without one the table is
        // empty.
        EXPECT_EQ(seq.offsetTable.size(), c.table ? 12u : 0u);
        if (c.table) {
            // The table must point at exactly the fragments that the frame openers mark.
            EXPECT_EQ(framesByOffsetTable(seq), starts);
        }
    }
}

TEST(UnusualFixtures, BlankJpegLsIsSmallAndLarge)
{
    // Both writers must give a square 16-bit image whose whole stream fits in one fragment under
    // 2048 bytes.
    for (auto write : {writeBlankJpegLs, writeNearlyBlankJpegLs}) {
        TempDir dir;
        write(dir / "f.dcm");
        const ImageHeader h = imageHeaderOf(dir / "f.dcm");
        EXPECT_EQ(h.rows, kBlankSide);
        EXPECT_EQ(h.cols, kBlankSide);
        EXPECT_EQ(h.bitsAllocated, 16);
        const PixelSequence seq = readPixelSequence(dir / "f.dcm");
        ASSERT_EQ(seq.fragments.size(), 1u);
        EXPECT_LT(seq.fragments[0].size(), 2048u);
        // Requires only that some 0xF7 byte, the second byte of the JPEG-LS frame header marker,
        // appears in the stream.
        EXPECT_TRUE(joined(seq.fragments).find('\xF7') != std::string::npos);
    }
}

TEST(UnusualFixtures, ExtraSegmentsBeforeTheFrameHeader)
{
    for (Codec codec : {Codec::JpegLossless, Codec::JpegBaseline}) {
        SCOPED_TRACE(int(codec));
        TempDir dir;
        writeJpegWithExtraSegments(dir / "f.dcm", codec);
        const std::string stream = joined(readPixelSequence(dir / "f.dcm").fragments);
        const std::vector<uint8_t> m = markers(stream);
        ASSERT_GE(m.size(), 5u);
        // The first four segments must be start of image, APP1, comment and restart interval, all
        // ahead of the frame header.
        EXPECT_EQ(std::vector<uint8_t>(m.begin(), m.begin() + 4), (std::vector<uint8_t>{0xD8, 0xE1, 0xFE, 0xDD}));
        const std::vector<JpegSegment> header = headerSegments(stream);
        const JpegSegment* dri = findSegment(header, 0xDD);
        ASSERT_TRUE(dri);
        // The four bytes after the two marker bytes are the restart segment's length and interval
        // fields and must match exactly.
        EXPECT_EQ(stream.substr(dri->at + 2, 4), std::string("\x00\x04\x00\x00", 4));
        // The frame header marker depends on the codec: 0xC0 for baseline, 0xC3 for lossless.
        EXPECT_TRUE(findSegment(header, codec == Codec::JpegBaseline ? 0xC0 : 0xC3));

        writeJpegWithFillBytes(dir / "fill.dcm", codec);
        const std::string filled = joined(readPixelSequence(dir / "fill.dcm").fragments);
        const std::vector<JpegSegment> segments = headerSegments(filled);
        ASSERT_GE(segments.size(), 3u);
        EXPECT_EQ(segments.back().marker, 0xDA);
        // Every segment after the first, which is the start of image at offset 0, must be preceded
        // by two 0xFF fill bytes; the walk ends at the scan header.
        for (size_t k = 1; k < segments.size(); ++k) EXPECT_EQ(filled.substr(segments[k].at - 2, 2), "\xFF\xFF");
    }
}

TEST(UnusualFixtures, PresetCodingParametersBeforeTheScan)
{
    TempDir dir;
    writeJpegLsWithPresets(dir / "f.dcm");
    const std::string stream = joined(readPixelSequence(dir / "f.dcm").fragments);
    const std::vector<uint8_t> m = markers(stream);
    ASSERT_GE(m.size(), 4u);
    // The preset parameters segment must come right before the scan header.
    EXPECT_EQ(m[m.size() - 2], 0xF8);
    EXPECT_EQ(m.back(), 0xDA);
    const std::vector<JpegSegment> header = headerSegments(stream);
    const JpegSegment* lse = findSegment(header, 0xF8);
    ASSERT_TRUE(lse);
    // Length 13, parameters of type 1: MAXVAL 4095, T1 18, T2 67, T3 276, RESET 64.
    EXPECT_EQ(stream.substr(lse->at + 2, 13), std::string("\x00\x0D\x01\x0F\xFF\x00\x12\x00\x43\x01\x14\x00\x40", 13));
}

TEST(UnusualFixtures, RleSegmentCounts)
{
    for (int segments : {1, 2, 3, 6}) {
        SCOPED_TRACE(segments);
        TempDir dir;
        writeRleSegments(dir / "f.dcm", segments);
        const PixelSequence seq = readPixelSequence(dir / "f.dcm");
        ASSERT_EQ(seq.fragments.size(), 1u);
        // The RLE header's first 32-bit little-endian word must equal the requested segment count.
        EXPECT_EQ(le32(seq.fragments[0], 0), uint32_t(segments));
    }
}

// Written in a temporary directory and decoded with partial access, frame 0 alone.
TEST(UnusualFixtures, LargeFilesDecodeFrame0)
{
    for (const UnusualFile& u : unusualFiles()) {
        if (!u.large) continue;
        SCOPED_TRACE(u.name);
        TempDir dir;
        const std::string path = dir / "large.dcm";
        u.write(path);
        // Larger than 256 MiB (256 << 20 bytes).
        EXPECT_GT(fileSize(path), 256L << 20);
        const ImageHeader h = imageHeaderOf(path);
        // Files with "overlay" in their name carry a different number of frames.
        const bool overlay = std::string(u.name).find("overlay") != std::string::npos;
        EXPECT_EQ(h.frames, overlay ? kOverlayFrames : kLargeFrames);
        EXPECT_EQ(h.rows, kMultiFrameSide);
        EXPECT_TRUE(dcmtkFrame0(path, true) == u.expected());
    }
}

// DCMTK finds the overlay plane of each overlay file: in the pixel data's
// unused bit, or in its own Overlay Data.
TEST(UnusualFixtures, OverlayPlanesAreThere)
{
    // Codecs are registered before DicomImage opens any file.
    registerCodecs();
    const Phantom p = unusualPhantom();
    const std::vector<std::function<void(const std::string&)>> writers = {
        [&](const std::string& path) { writeOverlayInFrames(path, p, kUnusualSlice, 3, 3); },
        [&](const std::string& path) { writeOverlayData(path, p, kUnusualSlice, kOverlayDataBytes); },
    };
    for (const auto& write : writers) {
        TempDir dir;
        write(dir / "f.dcm");
        // DicomImage is given flags 0, first frame 0 and a frame count of 1, so it loads frame 0
        // alone.
        const DicomImage image((dir / "f.dcm").c_str(), 0UL, 0UL, 1UL);
        ASSERT_EQ(image.getStatus(), EIS_Normal);
        EXPECT_EQ(image.getOverlayCount(), 1u);
    }
}
