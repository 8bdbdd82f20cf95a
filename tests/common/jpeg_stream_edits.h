// JPEG and JPEG-LS streams written or changed by hand, for fixtures whose
// streams say something else than their DICOM header, or hold more scans than
// any encoder writes.
#pragma once

#include <cstdint>
#include <string>

namespace dicomfx {

// A blank grey image of 8 bits (every sample 0) in JPEG-LS, coded as CharLS
// codes it: every line one run up to its end. 16384 x 16384 takes 2.2 kB.
std::string blankJpegLsStream(int rows, int cols);

// The stream with its (first) frame header replaced: this marker, precision,
// size and number of components (identifiers 1, 2, ..., each sampled 1 x 1,
// quantization table 0).
std::string withFrameHeader(const std::string& stream, uint8_t marker, int precision, int rows, int cols,
                            int components);

// The stream with its first scan header naming `components` components
// (identifiers 1, 2, ..., tables 0); the rest of the header and the data are
// left as they are.
std::string withScanComponents(const std::string& stream, int components);

// The stream with its first scan made a progressive DC first scan (spectral
// selection 0 to 0, no successive approximation); its data is left as it is.
std::string withDcFirstScan(const std::string& stream);

// The stream with `count` empty scans of its first component before EOI: DC
// refinement scan headers, each followed at once by the next marker.
std::string withEmptyScans(const std::string& stream, int count);

}  // namespace dicomfx
