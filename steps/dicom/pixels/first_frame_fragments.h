// The fragments that hold the first frame of compressed pixel data, found the
// way DCMTK's decoders find a frame's fragments.
#pragma once

#include <cstdint>
#include <vector>

#include "byte_pieces.h"
#include "fragment_items.h"

// The bytes of the first frame's fragments, read from the file.
struct FirstFrame {
    std::vector<ByteSpan> fragments;  // their bytes, in order
    uint64_t encoded = 0;             // their length in all
    uint64_t nextItem = 0;            // the item after them (the number of items when none)
};

// Items 1 to end - 1 hold the first frame; the item after them begins at `at`
// (the sequence delimiter when they are all of them).
using FrameEnd = ItemMark;

// False when the decoders could not find the frame: fewer fragments than
// frames, or for JPEG-LS no sign of where the next frame begins. One frame:
// all fragments. One fragment per frame: the first. Otherwise up to the next
// frame's start, taken from the offset table when it has one entry per frame
// and that entry falls on a fragment's start, else from the next fragment that
// begins a frame; a JPEG frame with no such fragment after it has all of them,
// as the JPEG decoder reads on until its frame ends.
bool firstFrameEnd(const FragmentItems& items, uint64_t frames, bool jpegLs, FrameEnd& end);
