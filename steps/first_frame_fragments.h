// The fragments that hold the first frame of compressed pixel data, found the
// way DCMTK's decoders find a frame's fragments.
#pragma once

#include <cstdint>
#include <vector>

#include "byte_pieces.h"
#include "pixel_items.h"

struct FirstFrame {
    std::vector<ByteSpan> fragments;  // their bytes, in order
    uint64_t encoded = 0;             // their length in all
    unsigned long nextItem = 0;       // the item after them (the sequence's size when none)
};

// False when the decoders could not find the frame (fewer fragments than
// frames, or for JPEG-LS no sign of where the next frame begins) or a fragment
// cannot be read. One frame: all fragments. One fragment per frame: the first.
// Otherwise up to the next frame's start, taken from the offset table when it
// has one entry per frame and that entry falls on a fragment's start, else
// from the next fragment that begins with SOI and a marker (for JPEG-LS: a
// frame header, COM or APPn); a JPEG frame with no such fragment after it has
// all of them, as the JPEG decoder reads on until its frame ends. The items
// are walked once, forward.
bool firstFrameFragments(PixelItems& items, uint64_t frames, bool jpegLs, FirstFrame& frame);

// The bytes of item `at` (1: the first fragment); false when there is no such
// item or it cannot be read.
bool fragmentBytes(PixelItems& items, unsigned long at, ByteSpan& bytes);
