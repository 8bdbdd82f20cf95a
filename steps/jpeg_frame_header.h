// The size a JPEG stream declares in its frame header (SOF marker).
#pragma once

#include <cstddef>
#include <cstdint>

struct JpegFrameHeader {
    int precision = 0;  // bits per sample
    int rows = 0;  // 0 when a DNL marker gives it later
    int cols = 0;
    int components = 0;
};

// False when no frame header is found before the scan begins or the stream ends.
bool readJpegFrameHeader(const uint8_t* data, size_t size, JpegFrameHeader& header);
