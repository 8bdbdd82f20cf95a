// The pieces of the pixel data check: the marker walk over a JPEG stream held
// in several pieces, each codec's bound at its best case, and the fragments of
// the first frame found as the decoders find them, in one walk over their
// headers in the file.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "byte_window.h"
#include "dicom_reframe.h"
#include "file_bytes.h"
#include "first_frame_fragments.h"
#include "fragment_items.h"
#include "jpeg_frame_header.h"
#include "jpeg_segments.h"
#include "memory_bytes.h"
#include "pixel_codec.h"
#include "rle_frame_header.h"

using dicomfx::Fragments;
using dicomfx::markerSegment;

namespace {
// SOI, a fill byte, APP0, COM, DRI, a lossless frame header (16 bits,
// 24 rows, 23 columns, one component), DHT, the scan header and scan bytes.
std::string losslessStream()
{
    // Every segment is built with markerSegment, so only the SOI, the fill byte before APP0 and
    // the trailing scan bytes are written raw; the scan bytes end in EOI.
    return bytes({0xFF, 0xD8, 0xFF}) + markerSegment(0xE0, std::string(12, 'a')) + markerSegment(0xFE, "note") +
           markerSegment(0xDD, bytes({0, 0})) + markerSegment(0xC3, bytes({16, 0, 24, 0, 23, 1, 1, 0x11, 0})) +
           markerSegment(0xC4, std::string(20, '\x01')) + markerSegment(0xDA, bytes({1, 1, 0, 1, 0, 0})) +
           bytes({0x12, 0x34, 0xFF, 0xD9});
}

ByteSpan spanOf(const std::string& s) { return ByteSpan{reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// Offset of the frame header: SOI and the fill byte take 3, APP0 2 + 2 + 12 = 16, COM 2 + 2 + 4 =
// 8 and DRI 2 + 2 + 2 = 6, so 33.
constexpr size_t kSofAt = 3 + 16 + 8 + 6;

// Turns the string pieces into spans over their bytes; the strings must outlive the call, since
// the spans point into them.
bool walk(const Fragments& pieces, JpegFrameHeader& h)
{
    std::vector<ByteSpan> spans;
    for (const std::string& p : pieces) spans.push_back(spanOf(p));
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
    const std::string s = losslessStream();
    JpegFrameHeader h;
    ASSERT_TRUE(walk({s}, h));
    expectLosslessHeader(h);
    // Every cut point, with an empty piece between the halves, must give the same header,
    // including h.at counted across pieces.
    for (size_t cut = 1; cut < s.size(); ++cut) {
        SCOPED_TRACE(cut);
        JpegFrameHeader two;
        ASSERT_TRUE(walk({s.substr(0, cut), "", s.substr(cut)}, two));
        expectLosslessHeader(two);
    }
    Fragments single;
    // The same stream as one-byte pieces, so every marker and length field is split.
    for (char b : s) single.push_back(std::string(1, b));
    JpegFrameHeader h1;
    ASSERT_TRUE(walk(single, h1));
    expectLosslessHeader(h1);
}

TEST(JpegMarkerWalk, TheScanHeaderMustBeReachedInsideThePieces)
{
    const std::string s = losslessStream();
    // The stream ends with the scan header segment (2 + 2 + 6 = 10 bytes) and four bytes of scan
    // data and EOI, so that segment starts 14 bytes before the end.
    const size_t sos = s.size() - 4 - 10;  // the scan header segment's start
    JpegFrameHeader h;
    // The pieces end inside the scan header, or before it.
    EXPECT_FALSE(walk({s.substr(0, sos + 6), ""}, h));
    EXPECT_FALSE(walk({s.substr(0, sos)}, h));
    // Cut five bytes into the header, with its other five in a second piece: the whole scan header
    // is present, which is enough even with no scan data after it.
    EXPECT_TRUE(walk({s.substr(0, sos + 5), s.substr(sos + 5, 5)}, h));
}

TEST(CodecBounds, EachCodecHoldsItsBestCaseAndNoMore)
{
    struct Case {
        const char* name;
        PixelCodec codec;
        FrameShape frame;  // rows, cols, samples per pixel, allocated bits, frames
        uint64_t leastEncoded;
    };
    const FrameShape grey16{512, 512, 1, 16};
    const FrameShape grey8{512, 512, 1, 8};
    const FrameShape bits1{512, 512, 1, 1};
    const FrameShape rgb8{512, 512, 3, 8};
    const FrameShape blank4k{4096, 4096, 1, 16};
    // Worked bounds: 1-bit frames of 99 x 99 x 4 hold 39204 bits, 4901 bytes packed back to back,
    // where rounding each frame up would give 4 x 1226 = 4904; RLE at 128 bytes per 2 gives 524288
    // / 64 = 8192; DCT counts 4096 blocks for 512 bytes, the same for colour; JPEG-LS counts the
    // 4096 lines.
    const Case cases[] = {
        {"uncompressed: every stored byte", PixelCodec::Uncompressed, grey16, 512 * 512 * 2},
        {"uncompressed 1-bit: eight samples a byte", PixelCodec::Uncompressed, bits1, 512 * 512 / 8},
        {"uncompressed: every frame", PixelCodec::Uncompressed, {512, 512, 1, 16, 3}, 3 * 512 * 512 * 2},
        {"uncompressed 1-bit frames: their bits back to back", PixelCodec::Uncompressed, {99, 99, 1, 1, 4}, 4901},
        {"RLE: 128 bytes from a run of 2", PixelCodec::Rle, grey16, 512 * 512 * 2 / 64},
        {"RLE, 8 bits", PixelCodec::Rle, grey8, 512 * 512 / 64},
        {"lossless JPEG: a bit per sample", PixelCodec::JpegLossless, grey16, 512 * 512 / 8},
        {"lossless JPEG, colour", PixelCodec::JpegLossless, rgb8, 512 * 512 * 3 / 8},
        {"DCT JPEG: a bit per 8 x 8 block", PixelCodec::JpegDct, grey8, 512 * 512 / 64 / 8},
        {"DCT JPEG, colour: a bit per block of the largest component", PixelCodec::JpegDct, rgb8, 512 * 512 / 64 / 8},
        {"JPEG-LS: a bit per line", PixelCodec::JpegLs, blank4k, 4096 / 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each bound is exact: the least size passes and one byte fewer fails.
        EXPECT_TRUE(encodedCanHoldFrame(c.codec, c.frame, c.leastEncoded));
        EXPECT_FALSE(encodedCanHoldFrame(c.codec, c.frame, c.leastEncoded - 1));
    }
    // With no codec the frame is refused whatever the size.
    EXPECT_FALSE(encodedCanHoldFrame(PixelCodec::None, grey8, uint64_t(1) << 40));
}

namespace {
// An offset table of these entries.
std::string table(std::initializer_list<uint32_t> entries)
{
    // Four little-endian bytes per entry, in order.
    std::string t(4 * entries.size(), '\0');
    size_t at = 0;
    for (uint32_t e : entries) putLe32(t, (at++) * 4, e);
    return t;
}

// The items of encapsulated pixel data as a file holds them: the offset table
// and the fragments, each after its item header, then the sequence delimiter.
std::string itemBytes(const std::string& table, const Fragments& fragments)
{
    // An item tag (FFFE,E000) in little-endian order, then its 32-bit length.
    const auto item = [](const std::string& bytes) {
        std::string header = std::string("\xFE\xFF\x00\xE0", 4) + std::string(4, '\0');
        putLe32(header, 4, uint32_t(bytes.size()));
        return header + bytes;
    };
    std::string out = item(table);
    for (const std::string& f : fragments) out += item(f);
    // The sequence delimiter (FFFE,E0DD) with zero length, 8 bytes in all.
    return out + std::string("\xFE\xFF\xDD\xE0\0\0\0\0", 8);
}

// The first frame's fragment count (checking that the frame ends where the
// item after them begins), or -1 when it is not found.
int firstFrameCount(const std::string& table, const Fragments& fragments, uint64_t frames, bool jpegLs)
{
    // The items are walked as if they began at file offset 1000, so offsets are checked as
    // absolute positions.
    const std::string bytes = itemBytes(table, fragments);
    MemoryBytes memory(bytes.data(), bytes.size());
    ByteWindow in(memory);
    FragmentItems items;
    std::string reason;
    EXPECT_TRUE(walkFragmentItems(in, 1000, items, reason)) << reason;
    // The offset table item plus one per fragment.
    EXPECT_EQ(items.count, fragments.size() + 1);
    // sequenceEnd is where the delimiter starts, 8 bytes before the end.
    EXPECT_EQ(items.sequenceEnd, 1000 + bytes.size() - 8);
    FrameEnd end;
    if (!firstFrameEnd(items, frames, jpegLs, end)) return -1;
    // Item 1, the first fragment, starts after the table item; each earlier fragment adds its
    // 8-byte header and its bytes, so end.at is the header of item end.item. With three fragments
    // in one frame, end.item is 4 and end.at the delimiter.
    uint64_t at = 1000 + 8 + table.size();
    for (uint64_t k = 1; k < end.item; ++k) at += 8 + fragments[size_t(k - 1)].size();
    EXPECT_EQ(end.at, at);
    // Items are counted from the table item at 0, so the frame holds end.item - 1 fragments.
    return static_cast<int>(end.item - 1);
}
}  // namespace

TEST(FirstFrameFragments, FoundAsTheDecodersFindThem)
{
    const std::string body(10, 0x55);
    // Each start is 14 bytes: SOI, the next marker, then the body.
    const std::string jpegStart = bytes({0xFF, 0xD8, 0xFF, 0xDB}) + body;  // SOI, DQT
    const std::string lsStart = bytes({0xFF, 0xD8, 0xFF, 0xF7}) + body;    // SOI, SOF55
    struct Case {
        const char* name;
        std::string table;
        Fragments fragments;
        uint64_t frames;
        int jpeg;    // fragments of the first frame, -1: not found
        int jpegLs;
    };
    // The entry 40 = (14 + 8) + (10 + 8) lands on the third fragment's item header, as offsets
    // count from the first fragment's header; 13 lands on no item, and one entry cannot serve two
    // frames, so both fall back to the SOI search, where a DQT after SOI starts no JPEG-LS frame.
    const Case cases[] = {
        {"one frame: every fragment", {}, {lsStart, body, body}, 1, 3, 3},
        {"one fragment per frame", {}, {lsStart, lsStart, lsStart}, 3, 1, 1},
        {"more frames than fragments", {}, {lsStart, lsStart}, 3, -1, -1},
        {"no fragment", {}, {}, 1, -1, -1},
        {"offset table: the second frame after two fragments", table({0, (14 + 8) + (10 + 8)}), {lsStart, body, body, lsStart},
         2, 2, 2},
        {"offset table off a fragment's start: the next SOI", table({0, 13}), {jpegStart, jpegStart, jpegStart}, 2, 1, -1},
        {"offset table of the wrong size: the next SOI", table({0}), {lsStart, body, lsStart}, 2, 2, 2},
        {"empty table: a fragment starting with SOI begins the next frame", {}, {jpegStart, body, jpegStart, body}, 2, 2,
         -1},
        {"empty table: JPEG-LS needs a frame header, COM or APPn after SOI", {}, {lsStart, body, lsStart, body}, 2, 2, 2},
        {"empty table, no later SOI: JPEG reads on, JPEG-LS cannot tell", {}, {jpegStart, body, body}, 2, 3, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs twice over the same items, as JPEG and as JPEG-LS.
        EXPECT_EQ(firstFrameCount(c.table, c.fragments, c.frames, false), c.jpeg);
        EXPECT_EQ(firstFrameCount(c.table, c.fragments, c.frames, true), c.jpegLs);
    }
}

namespace {
// An RLE frame of these segments, each right after the one before.
std::string rleFrame(const std::vector<std::string>& segments)
{
    // A 64-byte header: the segment count at byte 0 and each segment's offset at 4 + 4k, taken as
    // the frame's size before that segment is appended, so the first is 64.
    std::string frame(64, '\0');
    putLe32(frame, 0, uint32_t(segments.size()));
    for (size_t k = 0; k < segments.size(); ++k) {
        putLe32(frame, 4 + 4 * k, uint32_t(frame.size()));
        frame += segments[k];
    }
    return frame;
}

bool fills(const std::vector<std::string>& segments, uint64_t stripe)
{
    const std::string f = rleFrame(segments);
    const auto* data = reinterpret_cast<const uint8_t*>(f.data());
    // The header has to be sound before the fill check means anything.
    EXPECT_TRUE(soundRleFrameHeader(data, f.size(), int(segments.size())));
    return rleSegmentsFillStripes(data, f.size(), int(segments.size()), stripe);
}
}  // namespace

TEST(RleSegments, EachSegmentMustDecodeToAWholeStripe)
{
    const std::string literal4 = bytes({3, 1, 2, 3, 4});  // 4 bytes as they are
    const std::string repeat10 = bytes({0xF7, 9});       // 257 - 0xF7 = 10 copies
    struct Case {
        const char* name;
        std::vector<std::string> segments;
        uint64_t stripe;
        bool fills;
    };
    // A literal header n copies n + 1 bytes and a repeat header h gives 257 - h copies, so
    // literal4 + repeat10 decodes to 14 bytes; a smaller stripe also passes, and every segment
    // must reach the stripe.
    const Case cases[] = {
        {"a literal and a repeat run", {literal4 + repeat10}, 14, true},
        {"more than the stripe", {literal4 + repeat10}, 12, true},
        {"one byte short", {literal4 + repeat10}, 15, false},
        {"0x80 repeats 129 times, as DCMTK reads it", {bytes({0x80, 7})}, 129, true},
        {"a literal run cut by the segment's end counts the bytes there", {bytes({9, 1, 2, 3})}, 3, true},
        {"... and no more", {bytes({9, 1, 2, 3})}, 4, false},
        {"a repeat run without its byte counts nothing", {literal4 + bytes({0xF7})}, 5, false},
        {"every segment, not only the first", {literal4 + repeat10, literal4}, 14, false},
        {"the last segment short (DCMTK fills it with copies)", {repeat10 + repeat10, repeat10}, 20, false},
        {"two whole segments", {repeat10 + repeat10, repeat10 + repeat10}, 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fills(c.segments, c.stripe), c.fills);
    }
}

// Items walked by their headers alone: thousands are counted in one pass, and
// items that are not fragments, or a file that ends among them, are refused.
TEST(FragmentItems, WalkedByTheirHeaders)
{
    Fragments many;
    // A thousand two-byte fragments; with the empty offset table item the walk counts 1001.
    for (int k = 0; k < 1000; ++k) many.push_back(std::string(2, char('a' + k % 26)));
    const std::string good = itemBytes("", many);
    struct Case {
        const char* name;
        std::string bytes;
        bool walks;
    };
    std::string undefinedItem = itemBytes("", {"ab"});
    // Bytes 12 to 15 are the length of the second item, the first fragment, as the empty table
    // item takes bytes 0 to 7.
    putLe32(undefinedItem, 12, 0xFFFFFFFFu);
    std::string notAnItem = itemBytes("", {"ab"});
    // Byte 9 is the high byte of the second item's group, turning FFFE into 10FE so no item tag is
    // there.
    notAnItem[9] = '\x10';
    // Removing nine bytes drops the delimiter and the last fragment's final byte.
    const Case cases[] = {
        {"a thousand fragments", good, true},
        {"the delimiter missing", good.substr(0, good.size() - 8), false},
        {"a fragment cut short", good.substr(0, good.size() - 9), false},
        {"an item of undefined length", undefinedItem, false},
        {"an element where an item is due", notAnItem, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryBytes memory(c.bytes.data(), c.bytes.size());
        ByteWindow in(memory);
        FragmentItems items;
        std::string reason;
        // The walk starts at offset 0 here.
        EXPECT_EQ(walkFragmentItems(in, 0, items, reason), c.walks) << reason;
        if (c.walks) {
            EXPECT_EQ(items.count, 1001u);
        }
    }
}
