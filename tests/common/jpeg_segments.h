// The marker segments at the head of a JPEG or JPEG-LS stream, for fixtures
// that cut or change a stream at a known segment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dicomfx {

struct JpegSegment {
    uint8_t marker = 0;  // the byte after FF
    size_t at = 0;       // offset of its FF
    size_t size = 0;     // 2 for a marker alone, else 2 + its length field
    size_t end() const { return at + size; }
};

// SOI and the segments after it up to and including SOS; fill bytes (FF
// before a marker) are stepped over. Stops early at a byte that is no marker.
std::vector<JpegSegment> headerSegments(const std::string& stream);

// The first segment with the marker, or nullptr; it points into `segments`,
// which therefore must outlive it.
const JpegSegment* findSegment(const std::vector<JpegSegment>& segments, uint8_t marker);
const JpegSegment* findSegment(std::vector<JpegSegment>&& segments, uint8_t marker) = delete;

// The marker segment `marker` with the given payload, its length field filled.
std::string markerSegment(uint8_t marker, const std::string& payload);

}  // namespace dicomfx
