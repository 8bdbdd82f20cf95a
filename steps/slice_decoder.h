// Decoding of one slice file into 16-bit samples (modality value + 32768).
// Touches nothing but the file and its own result, so slices can be decoded
// on several threads at once.
#pragma once

#include <memory>
#include <string>

#include "value_tree.h"

class BoundedFileFormat;
class DcmDataset;
class DcmFileFormat;
struct SliceSource;

struct DecodedSlice {
    bool ok = false;     // the decoder read the file
    double vmin = 0;     // range of possible modality values
    double vmax = 0;
    int width = 0;
    int height = 0;
    cArray data;         // tUshort width x height
};

// Never null; ok is false when the file cannot be decoded. Grey images of 16
// allocated bits with a whole-number rescale are decoded straight into the
// result (read at the source when one is given and the file is unchanged);
// every other file goes through DicomImage, with the same samples.
std::unique_ptr<DecodedSlice> decodeSlice(const std::string& path, const SliceSource* source = nullptr);

// The same with the file's header already loaded (its large values left in
// the file), so the file is not parsed again.
std::unique_ptr<DecodedSlice> decodeSlice(const std::string& path, DcmDataset& header, const SliceSource* source);

// Loads a slice file with its large values left in the file (read when used);
// false, with nothing parsed, for a file whose structure is not sound
// (bounded_file_format.h).
bool loadSliceHeader(const std::string& path, BoundedFileFormat& file);
// The same without a share of the bytes in flight, for tools that parse one
// file at a time.
bool loadSliceHeader(const std::string& path, DcmFileFormat& file);

// The direct decoder alone: false (and the slice untouched or partly filled)
// when it does not handle the file.
bool decodeSliceDirect(const std::string& path, DecodedSlice& slice);

// The direct decoder on a loaded header, without readyForDecoders: only the
// pixel-data check makes sure the decoder writes every sample of the slice.
bool decodeLoadedSlice(DcmDataset& ds, DecodedSlice& slice);

// The same through DicomImage alone.
std::unique_ptr<DecodedSlice> decodeSliceWithDicomImage(const std::string& path);
// DicomImage on a loaded header that readyForDecoders has passed; its overlay
// groups are removed first.
std::unique_ptr<DecodedSlice> decodeCheckedWithDicomImage(DcmDataset& header);

// Moves the samples into a record's array without copying them.
void takeSamples(cArray& to, cArray& from);
