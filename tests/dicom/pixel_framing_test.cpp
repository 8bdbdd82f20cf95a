// The pieces of the pixel data check: the marker walk over a JPEG stream held
// in several pieces, each codec's bound at its best case, and the fragments of
// the first frame found as the decoders find them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>

#include "first_frame_fragments.h"
#include "jpeg_frame_header.h"
#include "pixel_codec.h"

namespace {
using Bytes = std::vector<uint8_t>;

// Takes a by value, so the copy is extended and returned and both arguments stay unchanged; this
// lets segments and streams be written as sums of byte lists.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A marker segment: FF, marker, length, body.
Bytes segment(uint8_t marker, const Bytes& body)
{
    // The JPEG length field counts its own two bytes along with the body, high byte first: a
    // 12-byte body gives 14, written 00 0E, so the segment is 16 bytes in all.
    const size_t length = body.size() + 2;
    return Bytes{0xFF, marker, uint8_t(length >> 8), uint8_t(length & 0xFF)} + body;
}

// SOI, a fill byte, APP0, COM, DRI, a lossless frame header (16 bits,
// 24 rows, 23 columns, one component), DHT, the scan header and scan bytes.
Bytes losslessStream()
{
    // The fill byte after SOI and the APP0, COM and DRI segments all come before the frame header,
    // so the walk must step over each of them. The frame header body is the precision, then rows
    // and columns as two bytes each, the component count, and one component's id, sampling and
    // table.
    return Bytes{0xFF, 0xD8, 0xFF} + segment(0xE0, Bytes(12, 'a')) + segment(0xFE, {'n', 'o', 't', 'e'}) +
           segment(0xDD, {0, 0}) + segment(0xC3, {16, 0, 24, 0, 23, 1, 1, 0x11, 0}) +
           segment(0xC4, Bytes(20, 1)) + segment(0xDA, {1, 1, 0, 1, 0, 0}) + Bytes{0x12, 0x34, 0xFF, 0xD9};
}

// Where the frame header's FF C3 starts: SOI and the fill byte (3), APP0 (4 + 12), COM (4 + 4) and
// DRI (4 + 2), which sum to 33.
constexpr size_t kSofAt = 3 + 16 + 8 + 6;

// Each piece is wrapped as a span over its own bytes, none copied, so the pieces must live until
// readJpegFrameHeader returns; an empty piece gives a span of size 0.
bool walk(const std::vector<Bytes>& pieces, JpegFrameHeader& h)
{
    std::vector<ByteSpan> spans;
    for (const Bytes& p : pieces) spans.push_back(ByteSpan{p.data(), p.size()});
    return readJpegFrameHeader(spans.data(), spans.size(), h);
}

void expectLosslessHeader(const JpegFrameHeader& h)
{
    EXPECT_EQ(h.marker, 0xC3);
    EXPECT_EQ(h.at, kSofAt);
    EXPECT_EQ(h.precision, 16);
    EXPECT_EQ(h.rows, 24);
    EXPECT_EQ(h.cols, 23);
    EXPECT_EQ(h.components, 1);
}
}  // namespace

TEST(JpegMarkerWalk, AStreamCutAnywhereGivesTheSameFrameHeader)
{
    const Bytes s = losslessStream();
    JpegFrameHeader h;
    ASSERT_TRUE(walk({s}, h));
    expectLosslessHeader(h);
    // Every cut from 1 to the last byte is tried, with an empty piece between the halves, so a
    // marker, a length or a segment body split across pieces must still give the same header.
    for (size_t cut = 1; cut < s.size(); ++cut) {
        SCOPED_TRACE(cut);
        JpegFrameHeader two;
        ASSERT_TRUE(walk({Bytes(s.begin(), s.begin() + long(cut)), Bytes{}, Bytes(s.begin() + long(cut), s.end())}, two));
        expectLosslessHeader(two);
    }
    // One byte per piece is the finest split: every marker's FF is apart from its code, and every
    // length byte is apart from the other.
    std::vector<Bytes> bytes;
    for (uint8_t b : s) bytes.push_back({b});
    JpegFrameHeader single;
    ASSERT_TRUE(walk(bytes, single));
    expectLosslessHeader(single);
}

TEST(JpegMarkerWalk, TheScanHeaderMustBeReachedInsideThePieces)
{
    const Bytes s = losslessStream();
    // The stream ends in the 10-byte scan header segment (4 + 6), two scan bytes and EOI, which
    // puts its start 14 bytes before the end.
    const size_t sos = s.size() - 4 - 10;  // the scan header segment's start
    JpegFrameHeader h;
    // The pieces end inside the scan header, or before it.
    EXPECT_FALSE(walk({Bytes(s.begin(), s.begin() + long(sos + 6)), Bytes{}}, h));
    EXPECT_FALSE(walk({Bytes(s.begin(), s.begin() + long(sos))}, h));
    // The scan header, split at sos + 5 but whole across the two pieces, is enough: the scan bytes
    // and EOI after it are not needed.
    EXPECT_TRUE(walk({Bytes(s.begin(), s.begin() + long(sos + 5)), Bytes(s.begin() + long(sos + 5), s.begin() + long(sos + 10))}, h));
}

TEST(CodecBounds, EachCodecHoldsItsBestCaseAndNoMore)
{
    struct Case {
        const char* name;
        PixelCodec codec;
        FrameShape frame;  // rows, cols, samples, bytes per sample, decoded bytes, stored bytes
        uint64_t leastEncoded;
    };
    const FrameShape grey16{512, 512, 1, 2, 512 * 512 * 2, 512 * 512 * 2};
    const FrameShape grey8{512, 512, 1, 1, 512 * 512, 512 * 512};
    const FrameShape bits1{512, 512, 1, 1, 512 * 512, 512 * 512 / 8};
    const FrameShape rgb8{512, 512, 3, 1, 512 * 512 * 3, 512 * 512 * 3};
    const FrameShape blank4k{4096, 4096, 1, 2, 4096ull * 4096 * 2, 4096ull * 4096 * 2};
    // The least counts, traced: RLE 512 * 512 * 2 / 64 = 8192 bytes; lossless 16-bit 262144
    // samples / 8 = 32768; DCT 4096 blocks / 8 = 512; JPEG-LS 4096 lines / 8 = 512.
    const Case cases[] = {
        {"uncompressed: every stored byte", PixelCodec::Uncompressed, grey16, 512 * 512 * 2},
        {"uncompressed 1-bit: eight samples a byte", PixelCodec::Uncompressed, bits1, 512 * 512 / 8},
        {"RLE: 128 bytes from a run of 2", PixelCodec::Rle, grey16, 512 * 512 * 2 / 64},
        {"RLE, 8 bits", PixelCodec::Rle, grey8, 512 * 512 / 64},
        {"lossless JPEG: a bit per sample", PixelCodec::JpegLossless, grey16, 512 * 512 / 8},
        {"lossless JPEG, colour", PixelCodec::JpegLossless, rgb8, 512 * 512 * 3 / 8},
        {"DCT JPEG: a bit per 8 x 8 block", PixelCodec::JpegDct, grey8, 512 * 512 / 64 / 8},
        {"DCT JPEG, colour: a bit per block of the largest component", PixelCodec::JpegDct, rgb8, 512 * 512 / 64 / 8},
        {"JPEG-LS: a bit per line", PixelCodec::JpegLs, blank4k, 4096 / 8},
    };
    // Each bound is exact: the least count is accepted, and one byte fewer is not.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(encodedCanHoldFrame(c.codec, c.frame, c.leastEncoded));
        EXPECT_FALSE(encodedCanHoldFrame(c.codec, c.frame, c.leastEncoded - 1));
    }
    // A frame with no codec is refused whatever its byte count, here 2^40.
    EXPECT_FALSE(encodedCanHoldFrame(PixelCodec::None, grey8, uint64_t(1) << 40));
}

namespace {
// A pixel sequence: the offset table, then the fragments.
std::unique_ptr<DcmPixelSequence> sequence(const Bytes& table, const std::vector<Bytes>& fragments)
{
    auto seq = std::make_unique<DcmPixelSequence>(DcmTag(DCM_PixelSequenceTag));
    // The loop body runs once, for the table, so the offset table is always the first item, empty
    // or not, and the fragments follow it.
    for (const Bytes* b = &table; b; b = nullptr) {
        auto* item = new DcmPixelItem(DcmTag(DCM_Item, EVR_OB));
        item->putUint8Array(b->data(), static_cast<unsigned long>(b->size()));
        seq->insert(item);
    }
    for (const Bytes& f : fragments) {
        auto* item = new DcmPixelItem(DcmTag(DCM_Item, EVR_OB));
        item->putUint8Array(f.data(), static_cast<unsigned long>(f.size()));
        seq->insert(item);
    }
    return seq;
}

// Little-endian words, as in the offset table: 13 gives 0D 00 00 00.
Bytes le32(std::initializer_list<uint32_t> words)
{
    Bytes b;
    for (uint32_t w : words)
        for (int k = 0; k < 4; ++k) b.push_back(uint8_t(w >> (8 * k)));
    return b;
}

// The first frame's fragment count (and that its bytes are those fragments),
// or -1 when it is not found.
int firstFrameCount(DcmPixelSequence& seq, uint64_t frames, bool jpegLs, const std::vector<Bytes>& fragments)
{
    FirstFrame first;
    if (!firstFrameFragments(seq, frames, jpegLs, first)) return -1;
    uint64_t encoded = 0;
    // The found fragments must be the leading fragments of the input, byte for byte and in order,
    // and encoded must be their summed sizes.
    for (size_t k = 0; k < first.fragments.size(); ++k) {
        EXPECT_EQ(Bytes(first.fragments[k].data, first.fragments[k].data + first.fragments[k].size), fragments[k]);
        encoded += fragments[k].size();
    }
    EXPECT_EQ(first.encoded, encoded);
    return static_cast<int>(first.fragments.size());
}
}  // namespace

TEST(FirstFrameFragments, FoundAsTheDecodersFindThem)
{
    const Bytes body(10, 0x55);
    const Bytes jpegStart = Bytes{0xFF, 0xD8, 0xFF, 0xDB} + body;  // SOI, DQT
    const Bytes lsStart = Bytes{0xFF, 0xD8, 0xFF, 0xF7} + body;     // SOI, SOF55
    struct Case {
        const char* name;
        Bytes table;
        std::vector<Bytes> fragments;
        uint64_t frames;
        int jpeg;    // fragments of the first frame, -1: not found
        int jpegLs;
    };
    // Each item carries an 8-byte header, so the offset 40 = (14 + 8) + (10 + 8) lands on the
    // third fragment, making the first frame two fragments. The offset 13 lands inside the first
    // fragment, so the first frame is instead found by looking for SOI.
    const Case cases[] = {
        {"one frame: every fragment", {}, {lsStart, body, body}, 1, 3, 3},
        {"one fragment per frame", {}, {lsStart, lsStart, lsStart}, 3, 1, 1},
        {"more frames than fragments", {}, {lsStart, lsStart}, 3, -1, -1},
        {"no fragment", {}, {}, 1, -1, -1},
        {"offset table: the second frame after two fragments", le32({0, (14 + 8) + (10 + 8)}), {lsStart, body, body, lsStart},
         2, 2, 2},
        {"offset table off a fragment's start: the next SOI", le32({0, 13}), {jpegStart, jpegStart, jpegStart}, 2, 1, -1},
        {"offset table of the wrong size: the next SOI", le32({0}), {lsStart, body, lsStart}, 2, 2, 2},
        {"empty table: a fragment starting with SOI begins the next frame", {}, {jpegStart, body, jpegStart, body}, 2, 2,
         -1},
        {"empty table: JPEG-LS needs a frame header, COM or APPn after SOI", {}, {lsStart, body, lsStart, body}, 2, 2, 2},
        {"empty table, no later SOI: JPEG reads on, JPEG-LS cannot tell", {}, {jpegStart, body, body}, 2, 3, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto seq = sequence(c.table, c.fragments);
        // The same sequence is run under the JPEG rule and the JPEG-LS rule, which differ in what
        // must follow SOI at a frame's start.
        EXPECT_EQ(firstFrameCount(*seq, c.frames, false, c.fragments), c.jpeg);
        EXPECT_EQ(firstFrameCount(*seq, c.frames, true, c.fragments), c.jpegLs);
    }
}
