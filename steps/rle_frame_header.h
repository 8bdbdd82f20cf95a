// The 64-byte header of one RLE-compressed frame: the number of segments and
// where each begins.
#pragma once

#include <cstddef>
#include <cstdint>

// True when the header at the start of the frame's encoded data (`size` bytes
// in all) names exactly `segments` segments (1 to 15), the first right after
// the header and each later one after the one before, all inside the data.
bool soundRleFrameHeader(const uint8_t* data, size_t size, int segments);
