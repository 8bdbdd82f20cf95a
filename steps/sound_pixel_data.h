// Whether the pixel module and encoded pixel data of a file may be handed to
// DCMTK's decoders: checked before any slice is decoded, by every route. The
// decoders may decode only what the header declares, and every sample they
// hand on must be one they wrote. Only the first frame is decoded (all frames
// of packed bits, which DCMTK unpacks at once), so only it is checked.
#pragma once

#include <cstdint>

class DcmDataset;
class DcmPixelSequence;

// Samples of the first frame at most (8192 x 8192 grey): a slice takes about
// 21 bytes of the program's memory per sample, so 1.4 GB at this limit.
// Packed bits (allocated bits not a multiple of 8) unpack to at most this
// many samples over all frames.
constexpr uint64_t kMaxFrameSamples = uint64_t(1) << 26;

// False for a header that cannot describe an image this program reads (other
// than 1 or 3 samples per pixel, no size, other than 1 to 32 allocated bits, a
// first frame beyond kMaxFrameSamples); for uncompressed data whose value does
// not hold every frame declared, or whose packed bits unpack beyond
// kMaxFrameSamples; for compressed
// data that no decoder here reads; for a compressed first frame that its data cannot hold even at its codec's
// best; for RLE whose frame header does not fit its fragment or a segment
// decodes short; and for JPEG and JPEG-LS whose stream does not declare the
// header's image or whose scans the decoder would misread (soundJpegFrame).
bool soundPixelData(DcmDataset& ds);

// What the decoders read of a compressed first frame: items 1 to `items` of
// `fragments` (none for uncompressed data), in a value of `frames` frames.
struct FirstFrameInput {
    DcmPixelSequence* fragments = nullptr;
    unsigned long items = 0;
    uint64_t frames = 1;
};

// The same check, telling where the first frame lies when it passes.
bool soundPixelData(DcmDataset& ds, FirstFrameInput& input);
