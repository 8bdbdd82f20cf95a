/*
 * Lists the marker segments at the head of a JPEG stream, finds one of them by marker, and builds
 * new segments with their length field filled in. The stream edits use the recorded offsets and
 * sizes to splice bytes in place.
 */
#include "jpeg_segments.h"

namespace dicomfx {
namespace {
constexpr uint8_t kSoi = 0xD8, kSos = 0xDA;

uint8_t byteAt(const std::string& s, size_t at) { return static_cast<uint8_t>(s[at]); }

bool standsAlone(uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9); }
}  // namespace

std::vector<JpegSegment> headerSegments(const std::string& s)
{
    std::vector<JpegSegment> segments;
    size_t at = 0;
    // The walk ends at the first byte that is not FF, because the entropy-coded data or junk
    // starts there. It also ends when no marker byte follows the FF.
    while (at + 1 < s.size() && byteAt(s, at) == 0xFF) {
        const uint8_t marker = byteAt(s, at + 1);
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        size_t size = 2;
        if (!standsAlone(marker)) {
            // A segment with a length needs two more bytes. A stream cut short inside them ends
            // the list without that segment.
            if (at + 3 >= s.size()) break;
            // The length field counts itself but not the FF and marker bytes. A field of 0x0011
            // gives size 2 + 17 = 19.
            size += (size_t(byteAt(s, at + 2)) << 8) | byteAt(s, at + 3);
        }
        segments.push_back(JpegSegment{marker, at, size});
        // Coded data follows SOS, so the walk stops there. A stream whose first segment is not SOI
        // yields only that segment.
        if (marker == kSos || (segments.size() == 1 && marker != kSoi)) break;
        at += size;
    }
    return segments;
}

const JpegSegment* findSegment(const std::vector<JpegSegment>& segments, uint8_t marker)
{
    for (const JpegSegment& s : segments)
        if (s.marker == marker) return &s;
    return nullptr;
}

std::string markerSegment(uint8_t marker, const std::string& payload)
{
    // The length counts its own two bytes. A 6-byte payload gives a length field of 00 08.
    const size_t length = payload.size() + 2;
    std::string s{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                  static_cast<char>(length & 0xFF)};
    return s + payload;
}

}  // namespace dicomfx
