// The marker segments of a JPEG (or JPEG-LS) stream up to the start of its
// scan, and the size its frame header (SOF marker) declares.
#pragma once

#include <cstddef>
#include <cstdint>

struct JpegFrameHeader {
    int precision = 0;  // bits per sample
    int rows = 0;  // 0 when a DNL marker gives it later
    int cols = 0;
    int components = 0;
};

// True when the stream begins with SOI and goes on in whole marker segments
// (fill bytes allowed) to a scan header, with a frame header before it; the
// first frame header is then in `header`. False for a standalone marker where
// a segment is due, a length below 2 or past the end, no frame header before
// the scan, or no scan at all. Nothing after the scan header is read.
bool readJpegFrameHeader(const uint8_t* data, size_t size, JpegFrameHeader& header);
