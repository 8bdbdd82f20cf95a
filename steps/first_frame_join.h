// The fragments the decoders read for the first frame, joined into one before
// any decoder sees them. DCMTK's JPEG decoders hand the IJG library one
// fragment at a time and drop the unread end of a fragment when the library
// stops for more bytes, so a frame cut into small fragments decodes to wrong
// samples; and every decoder finds each fragment by walking the list from one
// end.
#pragma once

#include "sound_pixel_data.h"

// Replaces items 1 to input.items by one item of their bytes (nothing to do
// for one item or uncompressed data); the offset table's entries past them
// move back by the item headers removed, so every later frame starts where it
// did. False when the bytes cannot be read or held in one item.
bool joinFirstFrame(const FirstFrameInput& input);
