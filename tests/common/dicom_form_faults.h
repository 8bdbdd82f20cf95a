// Faults of form that real writers make and that DCMTK reads past: trailing
// zero bytes, decimal strings longer than their VR allows, tags out of order,
// an attribute written twice, a frame in 2-byte fragments, odd
// value lengths, wrong or missing group lengths, a data set without a meta
// header, a public attribute of VR UN. Each file is a phantom slice written
// with DCMTK, then changed in its data set or its bytes; beside it, a clean
// copy of the same slice.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dicom_fixtures.h"

namespace dicomfx {

// The slice of its phantom each file holds; a series around it holds the
// slices before and after.
constexpr int kFaultSlice = 1;
// Zero bytes after the pixel data of the trailing-zero files.
constexpr uint64_t kTrailingZeros = 2400000;
// Side of the JPEG lossless frame in 2-byte fragments, and the fewest
// fragments it makes.
constexpr int kTinyFragmentSide = 512;
constexpr size_t kLeastTinyFragments = 100000;

struct FormFault {
    std::string name;
    std::function<void(const std::string& path)> write;
    // The same slice without the fault (for the frame in tiny fragments: in
    // one fragment, the copy whose decode DCMTK gets right).
    std::function<void(const std::string& path)> writeClean;
    // ImagePositionPatient and the first PixelSpacing value, as the program
    // parses them.
    std::array<float, 3> position;
    float spacing;
    // The file is slice kFaultSlice of it.
    Phantom phantom;
    // Whether the fault is in the file's bytes as the row names it.
    std::function<bool(const std::string& path)> inBytes;
    // Whether DCMTK's decoder reads frame 0 of the faulty file itself.
    bool dcmtkDecodes = true;
};

// The phantom of the rows: slice kFaultSlice at (-122.75, -125, 0.3).
Phantom formFaultPhantom();

// The slice with `zeros` zero bytes after its pixel data, written or a hole.
void writeTrailingZeros(const std::string& path, const Phantom& p, uint64_t zeros, bool hole);
// A frame of 12-bit noise over the phantom, JPEG lossless, in fragments of
// `size` bytes (0: one fragment).
void writeJpegInFragments(const std::string& path, const Phantom& p, size_t size);

std::vector<FormFault> formFaults();

}  // namespace dicomfx
