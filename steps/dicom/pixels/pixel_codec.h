// What the decoders registered here make of each transfer syntax: which codec
// reads it, which JPEG frame headers and sample precisions its decoder reads,
// and how many bytes a frame can decode to at most from a given number of
// encoded bytes.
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

// Whether the decoder of this syntax reads a stream with this frame header
// (SOFn). DCMTK hands every JPEG stream, whatever its syntax names, to the IJG
// library, which reads the Huffman-coded processes: SOF0 to SOF3. JPEG-LS
// streams carry SOF55.
bool allowedFrameMarker(E_TransferSyntax syntax, uint8_t marker);

// The most bits per sample the decoder DCMTK picks for a stream of this
// syntax decodes without scaling them down: the baseline decoder has 8, the
// other DCT ones 12, lossless JPEG and JPEG-LS 16. A lossless stream of more
// bits is scaled down to the decoder's, and the baseline decoder then writes
// half the frame it was given.
int decoderPrecision(E_TransferSyntax syntax);

// The image a frame decodes to, and how many frames the pixel data holds.
struct FrameShape {
    uint64_t rows = 0;
    uint64_t cols = 0;
    uint64_t samples = 0;    // per pixel
    uint64_t allocated = 0;  // bits per sample
    uint64_t frames = 1;
    uint64_t values() const { return rows * cols * samples; }
    uint64_t sampleBytes() const { return (allocated + 7) / 8; }  // decoded
    uint64_t bytes() const { return values() * sampleBytes(); }   // one frame, decoded
    // Uncompressed: every frame, their bits back to back.
    uint64_t storedBytes() const
    {
        const uint64_t bits = values() * allocated * frames;
        return bits / 8 + (bits % 8 != 0);
    }
};

// False when `encoded` bytes of this codec cannot hold the first frame (for
// uncompressed data: every frame) even at the codec's best: uncompressed data
// holds every stored bit, RLE gives at most 64 bytes from 2, lossless JPEG
// spends at least one bit per sample, DCT-based JPEG one bit per 8 x 8 block
// of its largest component, JPEG-LS one bit per line.
bool encodedCanHoldFrame(PixelCodec codec, const FrameShape& frame, uint64_t encoded);
