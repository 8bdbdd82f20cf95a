// Whether the pixel module and encoded pixel data of a file may be handed to
// DCMTK's decoders: checked before any slice is decoded, by every route. Only
// the first frame is ever decoded, so only it is checked.
#pragma once

#include <cstdint>

class DcmDataset;

// The first frame decoded, at most.
constexpr uint64_t kMaxFrameBytes = uint64_t(256) << 20;

// False for a header that cannot describe an image this program reads (other
// than 1 or 3 samples per pixel, no size, other than 1 to 32 allocated bits, a
// first frame beyond kMaxFrameBytes), for uncompressed data whose value does
// not hold every frame declared (also when their size would not fit in 64
// bits), for a compressed first frame that its data cannot hold even at its
// codec's best, for compressed data that no decoder here reads, and for
// compressed data whose framing the decoders would misread: an RLE frame
// header that does not fit its fragment, a JPEG stream whose marker segments
// do not lead to a frame header of its process and a scan.
bool soundPixelData(DcmDataset& ds);
