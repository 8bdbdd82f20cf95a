// Where the samples of an uncompressed grey slice lie in its file, noted while
// its header is read, so that the pixel pass reads them with one call and
// without parsing the file again.
#pragma once

#include <cstdint>
#include <string>

#include <sys/stat.h>

#include "slice_decoder.h"
#include "slice_samples.h"

class DcmDataset;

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

// From a header loaded from the file described by `file` (its pixel value left
// in the file). False unless the pixel data check takes the file and the
// samples are little-endian 16-bit words of a grey image the reader maps
// itself (directGreyLayout).
bool describeSliceSource(DcmDataset& ds, const struct stat& file, SliceSource& source);

// Reads and maps the slice. False, with nothing read, when the file is no
// longer the one described.
bool readSliceSource(const std::string& path, const SliceSource& source, DecodedSlice& slice);
