/*
 * Checks an RLE frame header: a little-endian segment count, then one offset per segment, each
 * above the one before, the first one 64, and all below the data size.
 */
#include "rle_frame_header.h"

#include "little_endian.h"

namespace {
constexpr size_t kHeaderBytes = 64;
constexpr int kMaxSegments = 15;
}  // namespace

bool soundRleFrameHeader(const uint8_t* data, size_t size, int segments)
{
    if (!data || size < kHeaderBytes || segments < 1 || segments > kMaxSegments) return false;
    if (littleEndian(data, 4) != uint32_t(segments)) return false;
    uint32_t previous = 0;
    for (int s = 0; s < segments; ++s) {
        const uint32_t offset = littleEndian(data + 4 + 4 * s, 4);
        // For example, with 2 segments, offsets 64 and 100 pass in 200 bytes of data; a second
        // offset of 64 fails.
        if (s == 0 ? offset != kHeaderBytes : offset <= previous) return false;
        if (offset >= size) return false;
        previous = offset;
    }
    return true;
}
