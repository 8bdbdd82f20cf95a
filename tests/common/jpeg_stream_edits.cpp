/*
 * Writes and alters JPEG and JPEG-LS streams for test fixtures. Each edit finds a header segment
 * through headerSegments, then changes a copy of the stream at that segment's offsets, so the
 * argument is left as it was. blankJpegLsStream instead writes a whole stream: SOI, a hand-made
 * SOF55 frame header and scan header, run bits from LsBits, and EOI. A stream that lacks the
 * segment an edit needs makes it throw runtime_error.
 */
#include "jpeg_stream_edits.h"

#include <stdexcept>
#include <vector>

#include "jpeg_segments.h"

namespace dicomfx {
namespace {
constexpr uint8_t kSos = 0xDA, kSof55 = 0xF7;

std::string be16(int v) { return {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)}; }

// Takes the start-of-frame markers C0 to CF, leaving out C4, C8 and CC, which are not frame
// headers, plus the JPEG-LS frame marker F7.
bool isFrameMarker(uint8_t m) { return (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) || m == kSof55; }

// The first segment of the stream's head with a wanted marker, by value.
JpegSegment segment(const std::string& stream, bool (*wanted)(uint8_t), const char* what)
{
    // Returns the segment by value, because the vector from headerSegments is a temporary and a
    // pointer into it would dangle.
    for (const JpegSegment& s : headerSegments(stream))
        if (wanted(s.marker)) return s;
    throw std::runtime_error(std::string("no ") + what + " in the stream");
}

bool isScan(uint8_t m) { return m == kSos; }

// JPEG-LS bits, written with a zero bit stuffed after every 0xFF byte.
class LsBits {
public:
    void put(int bit)
    {
        acc_ = acc_ << 1 | bit;
        // After an FF byte only 7 bits are shifted in, so the next byte's top bit stays 0 as the
        // stuffed bit.
        if (++bits_ < (afterFF_ ? 7 : 8)) return;
        bytes_ += static_cast<char>(acc_);
        // This is decided on the byte just written. A stuffed byte can itself be FF only if its 7
        // bits are all 1, and it cannot since its top bit is 0.
        afterFF_ = acc_ == 0xFF;
        acc_ = bits_ = 0;
    }
    // Pads the last byte with 0 bits. An empty image gives no scan bytes.
    std::string end()
    {
        while (bits_ > 0) put(0);
        return bytes_;
    }

private:
    std::string bytes_;
    int acc_ = 0;
    int bits_ = 0;
    bool afterFF_ = false;
};
}  // namespace

std::string blankJpegLsStream(int rows, int cols)
{
    // Run lengths by run index (T.87, A.7.1.1): a 1 bit codes 2^J of the
    // run, and a run that the line ends short codes one more 1 bit.
    static const int kJ[32] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3,
                               4, 4, 5, 5, 6, 6, 7, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    LsBits bits;
    // The run index is carried from line to line, so later lines are coded in larger steps.
    int index = 0;
    for (int y = 0; y < rows; ++y) {
        long left = cols;
        // With 10 columns and index 0, steps of 1, 1, 1, 1, 2, 2, 2 use up all 10 columns. That is
        // 7 one bits, the index ends at 7, and no extra bit is written since 0 is left.
        while (left >= (1L << kJ[index])) {
            bits.put(1);
            left -= 1L << kJ[index];
            if (index < 31) ++index;
        }
        if (left > 0) bits.put(1);
    }
    // Frame payload: precision 8, rows, columns, one component with identifier 1, sampling 1 x 1,
    // and table 0.
    const std::string frame = markerSegment(kSof55, std::string(1, 8) + be16(rows) + be16(cols) + "\x01\x01\x11" +
                                                        std::string(1, '\0'));
    // One component with identifier 1 and table 0, then three zero bytes for the near value, the
    // interleave mode and the point transform.
    const std::string scan = markerSegment(kSos, std::string("\x01\x01\0\0\0\0", 6));
    return "\xFF\xD8" + frame + scan + bits.end() + "\xFF\xD9";
}

std::string withFrameHeader(const std::string& stream, uint8_t marker, int precision, int rows, int cols,
                            int components)
{
    const JpegSegment sof = segment(stream, isFrameMarker, "frame header");
    std::string payload = std::string(1, static_cast<char>(precision)) + be16(rows) + be16(cols) +
                          static_cast<char>(components);
    // Each component gets three bytes: identifier c, 0x11 for 1 x 1 sampling, and table 0.
    for (int c = 1; c <= components; ++c) payload += {static_cast<char>(c), '\x11', '\0'};
    std::string out = stream;
    // The new segment may be longer or shorter than the old one. Everything after it moves with
    // it, so offsets taken from the old stream no longer hold.
    out.replace(sof.at, sof.size, markerSegment(marker, payload));
    return out;
}

std::string withScanComponents(const std::string& stream, int components)
{
    const JpegSegment sos = segment(stream, isScan, "scan header");
    std::string payload(1, static_cast<char>(components));
    for (int c = 1; c <= components; ++c) payload += {static_cast<char>(c), '\0'};
    // Keeps the last three bytes of the old scan header, which follow the component list.
    payload += stream.substr(sos.end() - 3, 3);
    std::string out = stream;
    out.replace(sos.at, sos.size, markerSegment(kSos, payload));
    return out;
}

std::string withDcFirstScan(const std::string& stream)
{
    const JpegSegment sos = segment(stream, isScan, "scan header");
    std::string out = stream;
    // Ss, Se, Ah/Al end the scan header.
    out.replace(sos.end() - 3, 3, std::string(3, '\0'));
    return out;
}

std::string withEmptyScans(const std::string& stream, int count)
{
    const JpegSegment sos = segment(stream, isScan, "scan header");
    // Offset 4 is the component count, after FF, the marker and the two length bytes. Offset 5 is
    // the identifier of the first component.
    const char component = stream[sos.at + 5];
    // DC refinement of bit 0 after a first scan that kept every bit.
    const std::string scan = markerSegment(kSos, std::string{'\x01', component, '\0', '\0', '\0', '\x10'});
    // Takes the last FF D9 in the stream, which must lie past the scan header for the new scans to
    // follow it.
    const size_t eoi = stream.rfind("\xFF\xD9");
    if (eoi == std::string::npos || eoi < sos.end()) throw std::runtime_error("no EOI after the scan");
    std::string scans;
    scans.reserve(scan.size() * size_t(count));
    for (int k = 0; k < count; ++k) scans += scan;
    std::string out = stream;
    // Inserting at EOI's offset puts the scans just before FF D9, each header followed straight by
    // the next marker.
    out.insert(eoi, scans);
    return out;
}

}  // namespace dicomfx
