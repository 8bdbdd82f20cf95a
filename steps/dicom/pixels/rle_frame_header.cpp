#include "rle_frame_header.h"

#include <algorithm>

#include "little_endian.h"

namespace {
constexpr size_t kHeaderBytes = 64;
constexpr int kMaxSegments = 15;

uint32_t segmentStart(const uint8_t* data, int s) { return littleEndian(data + 4 + 4 * s, 4); }

// Bytes the PackBits runs of [p, end) decode to, counted up to `wanted`: a
// control byte n below 128 copies the next n + 1 bytes (those there are), any
// other repeats the next byte 257 - n times.
uint64_t decodedBytes(const uint8_t* p, const uint8_t* end, uint64_t wanted)
{
    uint64_t count = 0;
    while (p < end && count < wanted) {
        const uint8_t control = *p++;
        if (control & 0x80) {
            if (p == end) break;
            count += 257u - control;
            ++p;
        } else {
            const size_t literal = std::min<size_t>(size_t(control) + 1, size_t(end - p));
            count += literal;
            p += literal;
        }
    }
    return count;
}
}  // namespace

bool soundRleFrameHeader(const uint8_t* data, size_t size, int segments)
{
    if (!data || size < kHeaderBytes || segments < 1 || segments > kMaxSegments) return false;
    if (littleEndian(data, 4) != uint32_t(segments)) return false;
    uint32_t previous = 0;
    for (int s = 0; s < segments; ++s) {
        const uint32_t offset = segmentStart(data, s);
        if (s == 0 ? offset != kHeaderBytes : offset <= previous) return false;
        if (offset >= size) return false;
        previous = offset;
    }
    return true;
}

bool rleSegmentsFillStripes(const uint8_t* data, size_t size, int segments, uint64_t stripeBytes)
{
    for (int s = 0; s < segments; ++s) {
        const size_t end = s + 1 < segments ? segmentStart(data, s + 1) : size;
        if (decodedBytes(data + segmentStart(data, s), data + end, stripeBytes) < stripeBytes) return false;
    }
    return true;
}
