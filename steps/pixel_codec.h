// What the decoders registered here make of each transfer syntax: which codec
// reads it, which JPEG frame headers its process allows, and how many bytes a
// frame can decode to at most from a given number of encoded bytes.
#pragma once

#include <cstdint>

#include <dcmtk/dcmdata/dcxfer.h>

enum class PixelCodec {
    Uncompressed,
    Rle,
    JpegDct,       // baseline, extended, spectral selection, progressive
    JpegLossless,  // process 14 (and its first-order predictor form)
    JpegLs,        // lossless and near-lossless
    None,          // encapsulated, but no decoder here (JPEG 2000, video, retired JPEG processes)
};

PixelCodec pixelCodec(E_TransferSyntax syntax);

// Whether a JPEG stream of this syntax may carry this frame header (SOFn).
bool allowedFrameMarker(E_TransferSyntax syntax, uint8_t marker);

// The image a frame decodes to.
struct FrameShape {
    uint64_t rows = 0;
    uint64_t cols = 0;
    uint64_t samples = 0;      // per pixel
    uint64_t sampleBytes = 0;  // per sample, decoded
    uint64_t bytes = 0;        // decoded: rows x cols x samples x bytes per sample
    uint64_t stored = 0;       // uncompressed, at the allocated bits per sample
};

// False when `encoded` bytes of this codec cannot hold the frame even at the
// codec's best: uncompressed data holds every stored bit, RLE gives at most 64
// bytes from 2, lossless JPEG spends at least one bit per sample, DCT-based
// JPEG one bit per 8 x 8 block of its largest component, JPEG-LS one bit per
// line.
bool encodedCanHoldFrame(PixelCodec codec, const FrameShape& frame, uint64_t encoded);
