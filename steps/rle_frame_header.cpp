#include "rle_frame_header.h"

namespace {
constexpr size_t kHeaderBytes = 64;
constexpr int kMaxSegments = 15;

uint32_t littleEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
}  // namespace

bool soundRleFrameHeader(const uint8_t* data, size_t size, int segments)
{
    if (!data || size < kHeaderBytes || segments < 1 || segments > kMaxSegments) return false;
    if (littleEndian32(data) != uint32_t(segments)) return false;
    uint32_t previous = 0;
    for (int s = 0; s < segments; ++s) {
        const uint32_t offset = littleEndian32(data + 4 + 4 * s);
        if (s == 0 ? offset != kHeaderBytes : offset <= previous) return false;
        if (offset >= size) return false;
        previous = offset;
    }
    return true;
}
