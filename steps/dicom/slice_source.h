// Where the samples of an uncompressed grey slice lie in its file, noted while
// its header is read, so that the pixel pass reads them with one call and
// without walking the file again.
#pragma once

#include <cstdint>
#include <string>

#include <sys/stat.h>

#include "slice_decoder.h"
#include "slice_samples.h"

class SliceFile;

struct SliceSource {
    SampleMapping mapping;
    int rows = 0;
    int cols = 0;
    int64_t offset = 0;  // of the first sample in the file
    // The file as it was when the header was read.
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedNs = 0;
};

// From a file whose header was read: false unless the pixel data check takes
// it and its samples are little-endian 16-bit words in the file itself (no
// deflated data set) of a grey image the reader maps itself (directGreyLayout).
bool describeSliceSource(SliceFile& file, SliceSource& source);

// Reads and maps the slice from the file open in this pass. False, with
// nothing read, when the file is no longer the one described.
bool readSliceSource(const SliceFile& file, const SliceSource& source, DecodedSlice& slice);
