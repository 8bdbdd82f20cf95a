#include "jpeg_frame_header.h"

namespace {
constexpr uint8_t kSoi = 0xD8, kSos = 0xDA, kDht = 0xC4, kJpg = 0xC8, kDac = 0xCC, kSof55 = 0xF7;

bool isFrameMarker(uint8_t m)
{
    return (m >= 0xC0 && m <= 0xCF && m != kDht && m != kJpg && m != kDac) || m == kSof55;
}

// Markers followed by a length: DHT, DAC, the frame headers, DQT to EXP, the
// application and extension markers and COM. TEM, RSTn, SOI, EOI and the
// reserved ones stand alone.
bool hasLength(uint8_t m) { return m >= 0xC0 && !(m >= 0xD0 && m <= 0xD9) && m != 0xFF; }
}  // namespace

bool readJpegFrameHeader(const ByteSpan* pieces, size_t count, JpegFrameHeader& header)
{
    ForwardBytes in(pieces, count);
    uint8_t ff = 0, marker = 0;
    if (!in.byte(ff) || !in.byte(marker) || ff != 0xFF || marker != kSoi) return false;
    bool framed = false;
    for (;;) {
        size_t at = in.offset();
        if (!in.byte(ff) || ff != 0xFF || !in.byte(marker)) return false;
        while (marker == 0xFF) {  // fill bytes: the last one starts the marker
            at = in.offset() - 1;
            if (!in.byte(marker)) return false;
        }
        size_t length = 0;
        if (!hasLength(marker) || !in.word(length) || length < 2) return false;
        size_t rest = length - 2;
        if (isFrameMarker(marker) && !framed) {
            uint8_t precision = 0, components = 0;
            size_t rows = 0, cols = 0;
            if (rest < 6 || !in.byte(precision) || !in.word(rows) || !in.word(cols) || !in.byte(components)) return false;
            rest -= 6;
            header = JpegFrameHeader{marker, at, precision, int(rows), int(cols), components};
            // Each component: identifier, sampling factors, table.
            for (int c = 0; c < components && c < kJpegComponentsKept && rest >= 3; ++c, rest -= 3)
                if (!in.byte(header.componentIds[c]) || !in.skip(2)) return false;
            framed = true;
        }
        // The whole segment must be there, the scan header's too.
        if (!in.skip(rest)) return false;
        if (marker == kSos) {
            header.scanAt = at;
            return framed;
        }
    }
}
