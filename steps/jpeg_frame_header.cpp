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

// The pieces as one run of bytes. Reads move forward, so the piece of the
// last read is kept and the search starts there.
class PieceReader {
public:
    PieceReader(const ByteSpan* pieces, size_t count) : pieces_(pieces)
    {
        for (size_t k = 0; k < count; ++k) size_ += pieces[k].size;
    }
    size_t size() const { return size_; }
    // Byte at offset `at` (below size()).
    uint8_t operator[](size_t at)
    {
        while (at < start_) start_ -= pieces_[--piece_].size;
        while (at >= start_ + pieces_[piece_].size) start_ += pieces_[piece_++].size;
        return pieces_[piece_].data[at - start_];
    }
    int word(size_t at) { return ((*this)[at] << 8) | (*this)[at + 1]; }

private:
    const ByteSpan* pieces_;
    size_t size_ = 0;
    size_t piece_ = 0;  // holds offsets start_ .. start_ + its size
    size_t start_ = 0;
};
}  // namespace

bool readJpegFrameHeader(const ByteSpan* pieces, size_t count, JpegFrameHeader& header)
{
    PieceReader s(pieces, count);
    const size_t size = s.size();
    if (size < 2 || s[0] != 0xFF || s[1] != kSoi) return false;
    bool framed = false;
    size_t at = 2;
    while (at + 4 <= size) {
        if (s[at] != 0xFF) return false;
        const uint8_t marker = s[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (!hasLength(marker)) return false;
        const size_t length = size_t(s.word(at + 2));
        if (length < 2 || at + 2 + length > size) return false;
        if (marker == kSos) {
            header.scanAt = at;
            return framed;
        }
        if (isFrameMarker(marker) && !framed) {
            if (length < 8) return false;
            header.marker = marker;
            header.at = at;
            header.precision = s[at + 4];
            header.rows = s.word(at + 5);
            header.cols = s.word(at + 7);
            header.components = s[at + 9];
            for (int c = 0; c < header.components && c < kJpegComponentsKept && 10 + 3 * size_t(c) < 2 + length; ++c)
                header.componentIds[c] = s[at + 10 + 3 * size_t(c)];
            framed = true;
        }
        at += 2 + length;
    }
    return false;
}
