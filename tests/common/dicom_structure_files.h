// DICOM files unusual or hostile in their structure rather than their pixel
// data: nested sequences, deflated data sets, header values of the longest
// lengths and far beyond, large private values, files that are not DICOM.
// Made from phantom slices written with DCMTK, then changed in their data set
// or their bytes; large values are holes in the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dicom_fixtures.h"

namespace dicomfx {

// The sequences nest in an item of the one above: the private map of DCMTK's
// anonymizer ((0009,1000) under its creator, which DCMTK's private dictionary
// makes a sequence in implicit VR too), or the content sequence of a
// structured report, each item with a text node.
enum class NestedSequence { PrivateMap, ContentTree };
struct Nesting {
    E_TransferSyntax syntax;  // explicit or implicit VR little endian, or explicit VR big endian
    bool definedLengths;      // of the sequences and items, else undefined with delimiters
    int levels;
    NestedSequence sequence;
};
void writeNestedSequences(const std::string& path, const Phantom& p, int z, const Nesting& n);
constexpr int kHostileNesting = 10000;  // DCMTK's parser crashes on 8 MB of stack
constexpr int kReportNesting = 20;      // deep for a structured report
constexpr int kSeedNesting = 200;       // past the reader's bound, a few kB

// Deflated explicit VR little endian: the slice as DCMTK writes it, or with a
// private OB value of zeros (a multiple of a MiB) after its pixel data, or
// before it: 2 GiB of them deflate to about 2 MB.
void writeDeflatedSlice(const std::string& path, const Phantom& p, int z);
void writeDeflatedZeros(const std::string& path, const Phantom& p, int z, uint64_t zeros, bool beforePixelData = false);
void writeDeflateBomb(const std::string& path, const Phantom& p, int z);
constexpr uint64_t kBombValueBytes = uint64_t(2) << 30;

// Implicit VR little endian with an ImagePositionPatient declaring 1.5 GiB,
// or `bytes`; the value is a hole in the file.
void writeHugeImagePosition(const std::string& path, const Phantom& p, int z);
void writeLongImagePosition(const std::string& path, const Phantom& p, int z, uint32_t bytes);

// Every attribute the reader takes at the longest its VR and multiplicity
// allow: 16-character numbers, 12-character integers, 64-character strings.
void writeLongestHeaderValues(const std::string& path, const Phantom& p, int z);

// A JPEG-LS slice with a private OB value (of 250 MiB) before its pixel
// data, and a series of eight of them.
constexpr uint32_t kLargePrivateBytes = 250u << 20;
void writeLargePrivateValue(const std::string& path, const Phantom& p, int z, uint32_t bytes = kLargePrivateBytes);
std::vector<std::string> writeLargePrivateValueSeries(const std::string& dir, const Phantom& p);
constexpr int kLargePrivateSlices = 8;

// `bytes` zero bytes, with "DICM" at 128 when marked.
void writeZeros(const std::string& path, uint64_t bytes, bool dicm);
constexpr uint64_t kZeroFileBytes = uint64_t(64) << 20;
constexpr uint64_t kHugeZeroFileBytes = uint64_t(4) << 30;

// An element of explicit VR little endian whose VR has a 2-byte length.
std::string explicitElement(uint16_t group, uint16_t element, const char* vr, const std::string& value);

// In the bytes of a file DCMTK saved in explicit VR little endian: where its
// data set begins (after the meta header).
size_t dataSetStart(const std::string& bytes);
// In the bytes of a little-endian data set or file: where the pixel data's
// header begins (the last (7FE0,0010)).
size_t pixelDataAt(const std::string& bytes);

}  // namespace dicomfx
