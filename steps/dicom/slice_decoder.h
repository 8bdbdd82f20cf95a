// Decoding of one slice file into 16-bit samples (modality value + 32768).
// Touches nothing but the file and its own result, so slices can be decoded
// on several threads at once.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "descriptive_strings.h"
#include "value_tree.h"

class DcmDataset;
class DcmFileFormat;
class SliceFile;
struct SliceSource;

struct DecodedSlice {
    bool ok = false;      // the decoder read the file
    double vmin = 0;      // range of possible modality values
    double vmax = 0;
    int width = 0;
    int height = 0;
    cArray data;          // tUshort width x height
    std::string failure;  // why not, when not ok
    std::optional<DescriptiveStrings> descriptive;  // of the header, when asked for and read
};

// Never null; ok is false, with the reason, when the file cannot be decoded.
// Samples described by `source` are read straight from the file when it is
// unchanged; any other file is walked, checked and decoded from its canonical
// data set (slice_file.h): grey images of 16 allocated bits with a
// whole-number rescale straight into the result, every other one through
// DicomImage, with the same samples. With `descriptive`, the descriptive
// strings of its header too. The file is opened once.
std::unique_ptr<DecodedSlice> decodeSlice(const std::string& path, const SliceSource* source = nullptr,
                                          bool descriptive = false);
// The same for a file opened in this pass, its header read or not.
std::unique_ptr<DecodedSlice> decodeSlice(SliceFile& file, const SliceSource* source, bool descriptive = false);

// The direct decoder on a canonical data set with frame 0: false (and the
// slice untouched or partly filled) when it does not handle the image.
bool decodeLoadedSlice(DcmDataset& frame, DecodedSlice& slice);
// DicomImage on a canonical data set with frame 0; its overlay groups are
// removed first.
std::unique_ptr<DecodedSlice> decodeCheckedWithDicomImage(DcmDataset& frame);

// Moves the samples into a record's array without copying them.
void takeSamples(cArray& to, cArray& from);
