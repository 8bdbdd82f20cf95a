// Hostile DICOM files, each made from a phantom slice written with DCMTK and
// then changed in its bytes or header the way a broken or crafted file would
// be. The decoders of DCMTK crash, hang or allocate gigabytes on them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dicom_fixtures.h"
#include "file_bytes.h"

namespace dicomfx {

// RLE slice of 16-bit samples (two segments) whose RLE header puts the second
// segment 64 MiB past the end of the fragment.
void writeRleOffsetPastFragment(const std::string& path, const Phantom& p, int z);
// Baseline JPEG slice (8 bits) whose first DQT marker (FF DB) reads FF 01 (TEM).
void writeJpegTemForDqt(const std::string& path, const Phantom& p, int z);
// JPEG lossless slice whose header then declares 20225 samples per pixel,
// 64859 rows and 44 columns.
void writeHugeDeclaredImage(const std::string& path, const Phantom& p, int z);
// 175 bytes: preamble, "DICM", a transfer syntax of JPEG lossless and a meta
// element (0002,0001) that declares 0xD6000000 bytes.
void writeHugeMetaElement(const std::string& path);

struct HostileFile {
    const char* name;
    std::function<void(const std::string& path, const Phantom& p, int z)> write;
    bool indexed;  // its header reads as a slice of the phantom's series
    bool strict;   // and passes the strict checks of "reject" too
};
std::vector<HostileFile> hostileFiles();

// Offset and length of the first fragment of a compressed file's pixel data.
struct Span {
    size_t at = 0;
    size_t size = 0;
};
Span firstFragment(const std::string& bytes);

// A little-endian 32-bit number at `at` of the bytes, read and written.
uint32_t le32(const std::string& bytes, size_t at);
void putLe32(std::string& bytes, size_t at, uint32_t value);

}  // namespace dicomfx
