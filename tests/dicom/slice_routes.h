// Each route of the slice decoder on its own, and the reader's view of a
// file's header and frame 0, for the tests to hold them against each other.
#pragma once

#include <memory>
#include <string>

#include <dcmtk/dcmdata/dcfilefo.h>

#include "slice_decoder.h"
#include "slice_file.h"
#include "slice_source.h"

namespace dicomtest {

// The header as the reader takes it: the canonical data set of the file's
// kept elements, without pixel data. False when the file holds none.
inline bool loadSliceHeader(const std::string& path, DcmFileFormat& header)
{
    SliceFile file(path);
    std::string reason;
    if (!file.readHeader(reason)) return false;
    header.getDataset()->copyFrom(file.header());
    return true;
}

// The canonical data set with frame 0, once the pixel data check passed it.
inline bool loadSliceFrame(const std::string& path, DcmFileFormat& frame)
{
    SliceFile file(path);
    std::string reason;
    DcmDataset* ds = file.readHeader(reason) ? file.readFrame(reason) : nullptr;
    if (!ds) return false;
    frame.getDataset()->copyFrom(*ds);
    return true;
}

// The direct decoder alone.
inline bool decodeSliceDirect(const std::string& path, DecodedSlice& slice)
{
    DcmFileFormat frame;
    return loadSliceFrame(path, frame) && decodeLoadedSlice(*frame.getDataset(), slice);
}

// DicomImage alone.
inline std::unique_ptr<DecodedSlice> decodeSliceWithDicomImage(const std::string& path)
{
    DcmFileFormat frame;
    if (!loadSliceFrame(path, frame)) return std::make_unique<DecodedSlice>();
    return decodeCheckedWithDicomImage(*frame.getDataset());
}

// The samples where the header pass found them, the file opened for it.
inline bool readSliceSource(const std::string& path, const SliceSource& source, DecodedSlice& slice)
{
    const SliceFile file(path);
    return ::readSliceSource(file, source, slice);
}

}  // namespace dicomtest
