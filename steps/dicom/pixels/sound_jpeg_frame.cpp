#include "sound_jpeg_frame.h"

#include "jpeg_scans.h"

namespace {
constexpr uint8_t kSof2 = 0xC2;
constexpr int kLeastPrecision = 2;

bool headerMatches(const JpegFrameHeader& h, E_TransferSyntax syntax, const FrameShape& shape)
{
    const uint64_t width = h.precision > 8 ? 16 : 8;
    return allowedFrameMarker(syntax, h.marker) && uint64_t(h.rows) == shape.rows && uint64_t(h.cols) == shape.cols &&
           uint64_t(h.components) == shape.samples && h.precision >= kLeastPrecision &&
           h.precision <= decoderPrecision(syntax) && width == shape.allocated;
}

// The scans against the frame's process.
bool soundScans(const JpegScans& scans, const JpegFrameHeader& h)
{
    if (!scans.wellFormed) return false;
    if (h.marker == kSof2) {
        const uint64_t blocks = (uint64_t(h.rows) + 7) / 8 * ((uint64_t(h.cols) + 7) / 8);
        return scans.scans <= kMaxProgressiveScans && scans.componentScans * blocks <= kMaxProgressiveBlocks;
    }
    for (int c = 0; c < h.components; ++c)
        if (scans.perComponent[c] != 1) return false;
    return true;
}
}  // namespace

bool soundJpegFrame(const FirstFrame& first, const ForwardBytes::More& more, E_TransferSyntax syntax,
                    const FrameShape& shape, uint64_t& decoderItems)
{
    JpegFrameHeader h;
    if (!readJpegFrameHeader(first.fragments.data(), first.fragments.size(), h) || !headerMatches(h, syntax, shape))
        return false;
    // DCMTK's JPEG-LS decoder reads the frame's fragments and no more; its
    // JPEG decoder reads on into the next fragments until the frame ends.
    if (pixelCodec(syntax) == PixelCodec::JpegLs) {
        decoderItems = first.nextItem - 1;
        return true;
    }
    const JpegScans scans = countJpegScans(first.fragments.data(), first.fragments.size(), h, more);
    // Piece k of the walk is item k + 1.
    decoderItems = scans.piecesRead;
    return soundScans(scans, h);
}
