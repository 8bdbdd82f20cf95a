// Whether the pixel module and encoded pixel data of a file may be handed to
// DCMTK's decoders: checked before any slice is decoded, by every route.
#pragma once

#include <cstdint>

class DcmDataset;

// All frames decoded, at most.
constexpr uint64_t kMaxDecodedBytes = uint64_t(256) << 20;
// The decoded size may exceed the encoded one by this ratio plus this slack.
constexpr uint64_t kMaxDecodedPerEncodedByte = 256;
constexpr uint64_t kDecodedSlackBytes = uint64_t(16) << 20;

// False for a header that cannot describe an image this program reads (other
// than 1 or 3 samples per pixel, no size, a decoded size beyond the bounds
// above) and for compressed data whose framing the decoders would misread:
// an RLE frame header that does not fit its fragment, a JPEG stream whose
// marker segments do not lead to a frame header and a scan.
bool soundPixelData(DcmDataset& ds);
