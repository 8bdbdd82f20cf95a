// Overlay planes and modality LUTs in phantom slices, and values grown in the
// middle of a saved file as holes: DicomImage loads overlays and LUT data
// whole, whatever they declare.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <dcmtk/dcmdata/dctagkey.h>

#include "dicom_fixtures.h"

class DcmDataset;

namespace dicomfx {

// Overlay planes of 64 x 64 at the image's corner.
constexpr int kOverlaySide = 64;
constexpr uint32_t kOverlayDataBytes = kOverlaySide * kOverlaySide / 8;
constexpr int kLutEntries = 4096;

// Frames of the phantom from slice z on, 16 allocated bits, the overlay bit
// (15) set on a pattern of its own in each; the file declares `frames` and
// holds `written` of them, the rest a hole (zeros) when it declares more.
void writeOverlayInFrames(const std::string& path, const Phantom& p, int z, int written, long frames);
// Slices z and z + 1 as two frames (which DicomImage reads, not the direct
// decoder) with an overlay plane in group 6002 whose Overlay Data has `bytes`
// bytes (512 for its 64 x 64 bits); more are a hole in the file.
void writeOverlayData(const std::string& path, const Phantom& p, int z, uint32_t bytes);
// Slice z without its rescale, with a Modality LUT Sequence whose descriptor
// declares kLutEntries entries of 16 bits, from 0, and whose LUT Data holds
// lutOf(0 .. kLutEntries - 1); longer data is a hole in the file.
void writeModalityLut(const std::string& path, const Phantom& p, int z, uint32_t dataBytes);
uint16_t lutOf(int stored);

// The element with this tag (explicit VR little endian, OB or OW), saved in
// the file, given `length` bytes of zeros in place of its value: the bytes
// after it move, the new ones take no disk space.
void growValue(const std::string& path, const DcmTagKey& tag, uint32_t length);

}  // namespace dicomfx
