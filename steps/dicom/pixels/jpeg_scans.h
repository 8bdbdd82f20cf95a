// The scans of one JPEG frame as the IJG decoder meets them: from the first
// scan header on, through each scan's entropy-coded data to the marker that
// ends it (stuffed zeros, fill bytes and restart markers belong to the data),
// over the marker segments between scans (stray bytes between them skipped, as
// the decoder skips them), up to EOI.
#pragma once

#include <cstddef>
#include <cstdint>

#include "jpeg_frame_header.h"

struct JpegScans {
    // Every scan header is whole and names components of the frame, the frame
    // names each component once, and EOI ends the frame. Otherwise the counts
    // below stop where the walk stopped; the decoder mostly stops there too
    // (with an error, or waiting for bytes that never come), but it steps over
    // a comment or application segment shorter than its length field and
    // reads the scans after it, uncounted.
    bool wellFormed = false;
    uint64_t scans = 0;
    uint64_t componentScans = 0;                     // components of all scans together
    uint64_t perComponent[kJpegComponentsKept] = {};  // scans that hold each frame component
    size_t piecesRead = 0;                           // through the one that holds EOI, when well formed
};

// The frame's bytes are the pieces (the first scan header at `frame.scanAt`)
// and then, when they end before EOI, whatever `more` hands over next, piece
// by piece, until it returns false: the decoder too reads on into the
// fragments after a frame that ends short.
JpegScans countJpegScans(const ByteSpan* pieces, size_t count, const JpegFrameHeader& frame,
                         const ForwardBytes::More& more);
