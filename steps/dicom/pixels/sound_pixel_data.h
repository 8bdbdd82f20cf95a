// Whether the pixel module and encoded pixel data of a file may be handed to
// DCMTK's decoders: checked before any slice is decoded, by every route. The
// decoders may decode only what the header declares, and every sample they
// hand on must be one they wrote. Only the first frame is decoded, so only it
// is checked, against the header as DCMTK reads it.
#pragma once

#include <cstdint>

#include <dcmtk/dcmdata/dcxfer.h>

#include "byte_pieces.h"
#include "first_frame_fragments.h"
#include "pixel_codec.h"

class DcmDataset;

// Samples of the first frame at most (8192 x 8192 grey): a slice takes about
// 21 bytes of the program's memory per sample, so 1.4 GB at this limit.
constexpr uint64_t kMaxFrameSamples = uint64_t(1) << 26;

// The image the pixel module describes and how many frames the pixel data
// holds, as DCMTK reads them. False for a header that describes no image this
// program reads: other than 1 or 3 samples per pixel, no size, other than 1 to
// 32 allocated bits, or a first frame beyond kMaxFrameSamples.
bool readFrameShape(DcmDataset& header, FrameShape& shape);

// Uncompressed pixel data of `length` bytes: false when it does not hold every
// frame the header declares (it may be longer: padding).
bool soundUncompressed(const FrameShape& shape, uint64_t length);

// The first frame of compressed pixel data of `items` items (the offset table
// included) under `syntax`, its fragments in `first` and the ones after them
// handed over by `more`: false for data that no decoder here reads; for a
// first frame that its bytes cannot hold even at its codec's best; for RLE
// that is not one fragment per frame, whose frame header does not fit its
// fragment or a segment decodes short; and for JPEG and JPEG-LS whose stream
// does not declare the header's image or whose scans the decoder would misread
// (soundJpegFrame). When true, the decoder reads items 1 to `decoderItems`.
bool soundCompressedFrame(E_TransferSyntax syntax, const FrameShape& shape, uint64_t items, const FirstFrame& first,
                          const ForwardBytes::More& more, uint64_t& decoderItems);
