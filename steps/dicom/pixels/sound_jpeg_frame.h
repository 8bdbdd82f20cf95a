// Whether DCMTK's JPEG or JPEG-LS decoder, given the first frame's stream,
// decodes the image the DICOM header declares and only that: the stream's
// frame header is read by the decoder of the syntax, declares the header's
// size, samples and sample width, and its scans cost what the image is worth.
#pragma once

#include <cstdint>

#include <dcmtk/dcmdata/dcxfer.h>

#include "byte_pieces.h"
#include "first_frame_fragments.h"
#include "pixel_codec.h"

// A progressive frame holds at most this many scans, and decodes at most this
// many 8 x 8 blocks over all its scans (a component in a scan is all its
// blocks): the IJG decoder walks every block of a component for each scan of
// it, empty or not.
constexpr uint64_t kMaxProgressiveScans = 500;
constexpr uint64_t kMaxProgressiveBlocks = uint64_t(1) << 26;

// `first` is the first frame under a JPEG or JPEG-LS syntax; `more` hands
// over the fragments after it, one at a time. False unless the frame header
// is one the syntax's decoder reads (any of SOF0 to SOF3 for JPEG, SOF55 for
// JPEG-LS) and gives the header's rows, columns and samples per pixel, at a
// precision of 2 bits up to what the decoder reads unscaled and in bytes of
// the header's allocated bits (8 for up to 8 bits, 16 above); and unless, for
// JPEG, the stream goes on to EOI in whole scans: each component in one scan
// of a sequential or lossless frame, a progressive frame within the bounds
// above. When true, the decoder reads items 1 to `decoderItems` for the
// frame: the frame's for JPEG-LS, through the one that holds EOI for JPEG.
bool soundJpegFrame(const FirstFrame& first, const ForwardBytes::More& more, E_TransferSyntax syntax,
                    const FrameShape& shape, uint64_t& decoderItems);
