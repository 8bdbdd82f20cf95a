// Encoded pixel data taken out of a dataset and put back as a pixel sequence
// with other fragments: several per frame, with a filled or an empty basic
// offset table.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <dcmtk/dcmdata/dcxfer.h>

class DcmDataset;
class DcmPixelData;
class DcmPixelSequence;

namespace dicomfx {

// The fragments of one encoded frame (or of a whole pixel sequence), in order.
using Fragments = std::vector<std::string>;

struct PixelSequence {
    std::string offsetTable;  // item 0, as stored
    Fragments fragments;      // the items after it
};

// The pixel data element of a dataset, or nullptr.
DcmPixelData* pixelDataOf(DcmDataset& ds);

// The current encapsulated pixel data of a dataset; throws std::runtime_error
// when there is none.
PixelSequence pixelSequenceOf(DcmDataset& ds);
// The same of a saved file.
PixelSequence readPixelSequence(const std::string& path);

// The stream with a zero byte after it when its length is odd.
std::string evenLength(std::string stream);
// The stream cut before each offset (even, rising, inside the stream).
Fragments cutStream(const std::string& stream, const std::vector<size_t>& cuts);
// The stream in fragments of `size` bytes (even), the last one the rest.
Fragments fragmentsOfSize(const std::string& stream, size_t size);

// A new pixel sequence of these items: the offset table as given (right or
// not), then the fragments.
DcmPixelSequence* newPixelSequence(const std::string& offsetTable, const Fragments& fragments);

// Replaces the dataset's pixel data by the frames encoded in xfer, behind a
// basic offset table with each frame's offset or an empty one; sets
// NumberOfFrames to their count when more than one. Every fragment must be of
// even length.
void putFrames(DcmDataset& ds, E_TransferSyntax xfer, const std::vector<Fragments>& frames, bool offsetTable);

}  // namespace dicomfx
