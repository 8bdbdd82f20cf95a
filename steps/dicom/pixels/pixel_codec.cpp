/*
 * Maps a transfer syntax to the codec that decodes it, and builds two checks on that mapping:
 * which frame headers the stream may carry, and the fewest encoded bytes a frame needs. Both of
 * those checks branch on pixelCodec's result, so adding a syntax to its switch changes what they
 * accept. decoderPrecision switches on the syntax itself instead.
 */
#include "pixel_codec.h"

#include "syntax_facts.h"

namespace {
constexpr uint8_t kSof0 = 0xC0, kSof1 = 0xC1, kSof2 = 0xC2, kSof3 = 0xC3, kSof55 = 0xF7;
}

PixelCodec pixelCodec(E_TransferSyntax syntax)
{
    switch (syntax) {
    case EXS_RLELossless: return PixelCodec::Rle;
    case EXS_JPEGProcess1:
    case EXS_JPEGProcess2_4:
    case EXS_JPEGProcess6_8:
    case EXS_JPEGProcess10_12: return PixelCodec::JpegDct;
    case EXS_JPEGProcess14:
    case EXS_JPEGProcess14SV1: return PixelCodec::JpegLossless;
    case EXS_JPEGLSLossless:
    case EXS_JPEGLSLossy: return PixelCodec::JpegLs;
    // Any syntax not named above is encapsulated or not. An encapsulated one gets None, which
    // allowedFrameMarker and encodedCanHoldFrame both refuse. A native one gets Uncompressed.
    default: return syntaxFacts(syntax).encapsulated ? PixelCodec::None : PixelCodec::Uncompressed;
    }
}

bool allowedFrameMarker(E_TransferSyntax syntax, uint8_t marker)
{
    switch (pixelCodec(syntax)) {
    case PixelCodec::JpegDct:
    case PixelCodec::JpegLossless: return marker == kSof0 || marker == kSof1 || marker == kSof2 || marker == kSof3;
    case PixelCodec::JpegLs: return marker == kSof55;
    default: return false;
    }
}

int decoderPrecision(E_TransferSyntax syntax)
{
    switch (syntax) {
    case EXS_JPEGProcess1: return 8;
    case EXS_JPEGProcess2_4:
    case EXS_JPEGProcess6_8:
    case EXS_JPEGProcess10_12: return 12;
    default: return 16;
    }
}

bool encodedCanHoldFrame(PixelCodec codec, const FrameShape& frame, uint64_t encoded)
{
    // Every product below stays far inside 64 bits: frames are at most
    // 65535 x 65535 x 3 samples of 32 bits, fewer than 2^31 of them, and no
    // file holds 2^55 bytes.
    const uint64_t bits = encoded * 8;
    switch (codec) {
    case PixelCodec::Uncompressed: return frame.storedBytes() <= encoded;
    case PixelCodec::Rle: return frame.bytes() <= encoded * 64;
    case PixelCodec::JpegLossless: return frame.rows * frame.cols * frame.samples <= bits;
    // This is one bit per 8 x 8 block. For example, 512 x 512 = 262144 <= bits x 64 needs 4096
    // bits, which is 512 encoded bytes.
    case PixelCodec::JpegDct: return frame.rows * frame.cols <= bits * 64;
    case PixelCodec::JpegLs: return frame.rows <= bits;
    case PixelCodec::None: return false;
    }
    return false;
}
