#include "jpeg_frame_header.h"

namespace {
constexpr uint8_t kSoi = 0xD8, kSos = 0xDA, kDht = 0xC4, kJpg = 0xC8, kDac = 0xCC, kSof55 = 0xF7;

int word(const uint8_t* p) { return (p[0] << 8) | p[1]; }

bool isFrameMarker(uint8_t m)
{
    return (m >= 0xC0 && m <= 0xCF && m != kDht && m != kJpg && m != kDac) || m == kSof55;
}

// Markers followed by a length: DHT, DAC, the frame headers, DQT to EXP, the
// application and extension markers and COM. TEM, RSTn, SOI, EOI and the
// reserved ones stand alone.
bool hasLength(uint8_t m) { return m >= 0xC0 && !(m >= 0xD0 && m <= 0xD9) && m != 0xFF; }
}  // namespace

bool readJpegFrameHeader(const uint8_t* data, size_t size, JpegFrameHeader& header)
{
    if (size < 2 || data[0] != 0xFF || data[1] != kSoi) return false;
    bool framed = false;
    size_t at = 2;
    while (at + 4 <= size) {
        if (data[at] != 0xFF) return false;
        const uint8_t marker = data[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (!hasLength(marker)) return false;
        const size_t length = size_t(word(data + at + 2));
        if (length < 2 || at + 2 + length > size) return false;
        if (marker == kSos) return framed;
        if (isFrameMarker(marker) && !framed) {
            if (length < 8) return false;
            const uint8_t* p = data + at + 4;
            header.precision = p[0];
            header.rows = word(p + 1);
            header.cols = word(p + 3);
            header.components = p[5];
            framed = true;
        }
        at += 2 + length;
    }
    return false;
}
