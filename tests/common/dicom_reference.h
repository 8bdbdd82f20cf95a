// DCMTK's own decode of a file, the reference the reader's samples are held
// against in tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dicomfx {

// The image pixel module as DCMTK reads it from a file (zeros when absent).
struct ImageHeader {
    bool loaded = false;
    bool hasSamplesPerPixel = false;
    uint16_t rows = 0, cols = 0, bitsAllocated = 0, bitsStored = 0, highBit = 0;
    long frames = 1;
    unsigned long pixelBytes = 0;  // the pixel data's value length
};
ImageHeader imageHeaderOf(const std::string& path);

// Frame 0 as the program stores samples: DCMTK's modality value (after the
// rescale) + 32768, modulo 65536, width x height of them. Empty when DCMTK
// reports an error or the image is not monochrome. A partial access decodes
// frame 0 alone, without loading the other frames.
std::vector<uint16_t> dcmtkFrame0(const std::string& path, bool partialAccess = false);

// Whether the registered decoder decodes frame 0 of a file of any colour model.
bool dcmtkDecodesFrame0(const std::string& path);

// Whether a DicomImage made plainly on the file (frame 0, one frame) reads it
// without error.
bool dicomImageReads(const std::string& path);

}  // namespace dicomfx
