// The grey images whose samples the reader maps itself: the pixel module and
// rescale of a file, checked against what DicomImage would do with it.
#pragma once

#include <dcmtk/dcmdata/dcdatset.h>

#include "slice_samples.h"

// A single-frame grey image of 16 allocated bits with its stored bits at the
// bottom, and no rescale or one of whole numbers that DicomImage applies: its
// mapping and size. False for everything else.
bool directGreyLayout(DcmDataset& ds, SampleMapping& m, int& rows, int& cols);

bool isMonochrome(const OFString& colourModel);
