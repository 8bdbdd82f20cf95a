// The walk over a JPEG frame's scans: through entropy-coded data to the
// marker that ends it, over the segments between scans, to EOI, across pieces
// and into the pieces handed over later.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "file_bytes.h"
#include "jpeg_scans.h"
#include "jpeg_segments.h"

using dicomfx::markerSegment;

namespace {
// Start- and end-of-image markers, each as a two-byte string; every stream below is built by
// joining such strings.
const std::string kSoi = bytes({0xFF, 0xD8}), kEoi = bytes({0xFF, 0xD9});

// A progressive frame header of three components, 16 x 16.
std::string frameHeader(int marker = 0xC2, std::initializer_list<int> ids = {1, 2, 3})
{
    // The payload follows JPEG frame header order: precision 8, a two-byte height of 16, a
    // two-byte width of 16, then the component count taken from ids, so a repeated id still counts
    // as a component.
    std::string payload = bytes({8, 0, 16, 0, 16, int(ids.size())});
    // Each component gets its id, sampling factors 1 x 1 (0x11) and quantisation table 0.
    for (int id : ids) payload += bytes({id, 0x11, 0});
    return markerSegment(static_cast<uint8_t>(marker), payload);
}

std::string scan(std::initializer_list<int> ids)
{
    // Scan header payload: the component count, then each id with table selectors 0, then spectral
    // start 0, end 63 and approximation 0, so n components take 1 + 2n + 3 bytes.
    std::string payload = bytes({int(ids.size())});
    for (int id : ids) payload += bytes({id, 0});
    return markerSegment(0xDA, payload + bytes({0, 63, 0}));
}

// Entropy-coded data with a stuffed zero, a restart marker and fill bytes.
const std::string kData = bytes({0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD3, 0x56, 0xFF, 0xFF, 0xFF, 0x00, 0x78});
// A DHT-marked segment of 17 bytes placed before and between scans, so the walk has to step over
// table segments by their length.
const std::string kTable = markerSegment(0xC4, std::string(17, '\x01'));

// What the walk reports, copied out of JpegScans so the tests compare plain values.
struct Walk {
    bool wellFormed = false;
    uint64_t scans = 0;
    std::vector<uint64_t> perComponent;
};

// The stream from its scan headers on, in pieces cut at `cuts`, the pieces
// after the first `given` handed over one by one on request.
Walk walk(const std::string& s, std::vector<size_t> cuts = {}, size_t given = 0)
{
    JpegFrameHeader h;
    // The frame header is read from the whole stream first; its component count and ids are what
    // countJpegScans checks the scans against.
    EXPECT_TRUE(readJpegFrameHeader(reinterpret_cast<const uint8_t*>(s.data()), s.size(), h));
    std::vector<ByteSpan> pieces;
    size_t from = 0;
    // The stream's end closes the last piece; cuts {c, c} give three pieces with an empty middle
    // one.
    cuts.push_back(s.size());
    for (size_t cut : cuts) {
        pieces.push_back(ByteSpan{reinterpret_cast<const uint8_t*>(s.data()) + from, cut - from});
        from = cut;
    }
    // A given of 0 means every piece up front; otherwise it is clamped, so with three pieces and
    // given 1 the first is passed at once and the other two come from more.
    given = std::min(given == 0 ? pieces.size() : given, pieces.size());
    size_t next = given;
    // Hands over the remaining pieces in order and returns false once none is left.
    const std::function<bool(ByteSpan&)> more = [&](ByteSpan& p) {
        if (next == pieces.size()) return false;
        p = pieces[next++];
        return true;
    };
    const JpegScans scans = countJpegScans(pieces.data(), given, h, more);
    Walk w{scans.wellFormed, scans.scans, {}};
    // Only the first h.components counts are copied; the rest of perComponent is never compared.
    for (int c = 0; c < h.components; ++c) w.perComponent.push_back(scans.perComponent[c]);
    return w;
}

// Five scans of components {1,2,3}, {1}, {2}, {3} and {1} give counts 3, 2, 2; between them sit a
// DHT followed by two bytes that are no marker, and a COM, and the last scan has no data before
// EOI.
const std::string kProgressive = kSoi + frameHeader() + kTable + scan({1, 2, 3}) + kData + kTable +
                                 bytes({0x00, 0x11}) + scan({1}) + kData + markerSegment(0xFE, "note") + scan({2}) +
                                 kData + scan({3}) + kData + scan({1}) + kEoi;
}  // namespace

TEST(JpegScans, ScansAreCountedThroughTheirDataToEoi)
{
    const Walk w = walk(kProgressive);
    EXPECT_TRUE(w.wellFormed);
    EXPECT_EQ(w.scans, 5u);
    EXPECT_EQ(w.perComponent, (std::vector<uint64_t>{3, 2, 2}));
}

TEST(JpegScans, PiecesCutAnywhereAndHandedOverLaterGiveTheSameCount)
{
    // Each cut from 1 to size - 1, with the empty middle piece; given 1 leaves the empty piece and
    // the rest to be handed over later, given 2 only the rest.
    for (size_t cut = 1; cut < kProgressive.size(); ++cut) {
        SCOPED_TRACE(cut);
        for (size_t given : {1, 2}) {
            const Walk w = walk(kProgressive, {cut, cut}, given);
            EXPECT_TRUE(w.wellFormed);
            EXPECT_EQ(w.scans, 5u);
        }
    }
}

TEST(JpegScans, WhatStopsTheDecoderIsNotWellFormed)
{
    const std::string head = kSoi + frameHeader() + kTable + scan({1, 2, 3}) + kData;
    struct Case {
        const char* name;
        std::string stream;
        bool wellFormed;
    };
    // Only EOI after a scan, or known segments and a restart marker between scans, keep the stream
    // well formed; a scan header must match its count (1 + 2n + 3 bytes), so seven bytes for one
    // component fail.
    const Case cases[] = {
        {"EOI after the first scan", head + kEoi, true},
        {"no EOI", head, false},
        {"no EOI, the data running out in a scan header", head + scan({1}).substr(0, 6), false},
        {"a second SOI", head + kSoi + kEoi, false},
        {"a second frame header", head + frameHeader() + kEoi, false},
        {"a marker the decoder does not know (JPG0)", head + markerSegment(0xF0, "xx") + kEoi, false},
        {"DNL, DRI, APP and a restart marker between scans",
         head + markerSegment(0xDC, bytes({0, 16})) + markerSegment(0xDD, bytes({0, 0})) + markerSegment(0xE3, "a") +
             bytes({0xFF, 0xD0}) + kEoi,
         true},
        {"a scan of a component the frame lacks", head + scan({4}) + kEoi, false},
        {"a scan of no component", head + markerSegment(0xDA, bytes({0, 0, 63, 0})) + kEoi, false},
        {"a scan header longer than its components", head + markerSegment(0xDA, bytes({1, 1, 0, 0, 63, 0, 9})) + kEoi,
         false},
        {"a frame naming one component twice", kSoi + frameHeader(0xC2, {1, 1, 3}) + scan({1}) + kEoi, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(walk(c.stream).wellFormed, c.wellFormed);
    }
}
