// The marker segments of a JPEG (or JPEG-LS) stream up to the start of its
// scan, and the frame header (SOF marker) among them. The stream may be held
// in several pieces (the fragments of one frame), read as one run of bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "byte_pieces.h"

// Frame component identifiers kept; more components than these no image read
// here has.
constexpr int kJpegComponentsKept = 4;

struct JpegFrameHeader {
    uint8_t marker = 0;  // SOFn: 0xC0 to 0xCF (but DHT, JPG, DAC) or 0xF7 (JPEG-LS)
    size_t at = 0;       // offset of the marker's 0xFF in the stream
    int precision = 0;   // bits per sample
    int rows = 0;        // 0 when a DNL marker gives it later
    int cols = 0;
    int components = 0;
    uint8_t componentIds[kJpegComponentsKept] = {};  // the first ones, as the header lists them
    size_t scanAt = 0;   // offset of the first scan header's 0xFF
};

// True when the stream begins with SOI and goes on in whole marker segments
// (fill bytes allowed) to a scan header, with a frame header before it; the
// first frame header is then in `header`. False for a standalone marker where
// a segment is due, a length below 2 or past the end, a frame header shorter
// than its fixed part, no frame header before the scan, or no scan at all.
// Nothing after the scan header is read.
bool readJpegFrameHeader(const ByteSpan* pieces, size_t count, JpegFrameHeader& header);

inline bool readJpegFrameHeader(const uint8_t* data, size_t size, JpegFrameHeader& header)
{
    const ByteSpan whole{data, size};
    return readJpegFrameHeader(&whole, 1, header);
}
