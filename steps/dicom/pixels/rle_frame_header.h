// One RLE-compressed frame: the 64-byte header that gives the number of
// segments and where each begins, and what the segments decode to.
#pragma once

#include <cstddef>
#include <cstdint>

// True when the header at the start of the frame's encoded data (`size` bytes
// in all) names exactly `segments` segments (1 to 15), the first right after
// the header and each later one after the one before, all inside the data.
bool soundRleFrameHeader(const uint8_t* data, size_t size, int segments);

// True when every segment of a frame whose header is sound decodes to at
// least `stripeBytes` bytes (one byte of every sample), run by run as DCMTK's
// decoder reads it: a segment ends where the next begins, the last at the end
// of the data. DCMTK fills a short last segment with copies of its last byte
// (and reads before its buffer when that segment is empty).
bool rleSegmentsFillStripes(const uint8_t* data, size_t size, int segments, uint64_t stripeBytes);
