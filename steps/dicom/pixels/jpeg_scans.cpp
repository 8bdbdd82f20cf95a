#include "jpeg_scans.h"

#include <algorithm>

namespace {
constexpr uint8_t kTem = 0x01, kEoi = 0xD9, kSos = 0xDA, kDht = 0xC4, kDac = 0xCC, kDqt = 0xDB, kDnl = 0xDC,
                  kDri = 0xDD, kCom = 0xFE;
constexpr int kMaxScanComponents = 4;

bool isRestart(uint8_t m) { return m >= 0xD0 && m <= 0xD7; }
// The segments the decoder reads (tables, restart interval, application
// data, comments) or steps over (DNL) between scans; any other marker there
// but SOS and EOI ends the decode with an error.
bool tableOrMisc(uint8_t m)
{
    return m == kDht || m == kDac || m == kDqt || m == kDnl || m == kDri || (m >= 0xE0 && m <= 0xEF) || m == kCom;
}

// The marker after the bytes read so far: the next 0xFF, its fill bytes, then
// a code. With `inData`, a stuffed zero and restart markers belong to the
// entropy-coded data; between segments the decoder skips a stuffed zero as a
// stray byte. 0 when the bytes end first.
uint8_t nextMarker(ForwardBytes& in, bool inData)
{
    for (;;) {
        if (!in.pastNextFF()) return 0;
        uint8_t code = 0xFF;
        while (code == 0xFF)
            if (!in.byte(code)) return 0;
        if (code == 0 || (inData && isRestart(code))) continue;
        return code;
    }
}

// The scan header after its marker: its components counted against the
// frame's. False when it is not whole or names a component the frame lacks.
bool readScanHeader(ForwardBytes& in, const JpegFrameHeader& frame, JpegScans& scans)
{
    size_t length = 0;
    uint8_t n = 0;
    if (!in.word(length) || !in.byte(n) || n < 1 || n > kMaxScanComponents || length != 6 + 2 * size_t(n)) return false;
    for (int k = 0; k < n; ++k) {
        uint8_t id = 0, tables = 0;
        if (!in.byte(id) || !in.byte(tables)) return false;
        const uint8_t* ids = frame.componentIds;
        const uint8_t* found = std::find(ids, ids + frame.components, id);
        if (found == ids + frame.components) return false;
        ++scans.perComponent[found - ids];
    }
    ++scans.scans;
    scans.componentScans += n;
    return in.skip(3);
}

bool distinctComponents(const JpegFrameHeader& frame)
{
    const uint8_t* ids = frame.componentIds;
    for (int c = 0; c < frame.components; ++c)
        if (std::find(ids, ids + c, ids[c]) != ids + c) return false;
    return true;
}
}  // namespace

JpegScans countJpegScans(const ByteSpan* pieces, size_t count, const JpegFrameHeader& frame,
                         const ForwardBytes::More& more)
{
    JpegScans scans;
    if (frame.components < 1 || frame.components > kJpegComponentsKept || !distinctComponents(frame)) return scans;
    ForwardBytes in(pieces, count, more);
    if (!in.skip(frame.scanAt + 2)) return scans;
    for (uint8_t marker = kSos;;) {
        if (marker == kSos) {
            if (!readScanHeader(in, frame, scans)) return scans;
            marker = nextMarker(in, true);
            continue;
        }
        if (marker == kEoi) {
            scans.wellFormed = true;
            scans.piecesRead = in.piece() + 1;
            return scans;
        }
        if (tableOrMisc(marker)) {
            size_t length = 0;
            if (!in.word(length) || length < 2 || !in.skip(length - 2)) return scans;
        } else if (marker != kTem && !isRestart(marker)) {
            // A second SOI or frame header, a marker the decoder does not
            // know, or the end of the bytes.
            return scans;
        }
        marker = nextMarker(in, false);
    }
}
