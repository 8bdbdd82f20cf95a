// Hostile DICOM files, each made from a phantom slice written with DCMTK and
// then changed in its bytes or header the way a broken or crafted file would
// be. The decoders of DCMTK crash, hang or allocate gigabytes on them, or
// DCMTK takes time in the square of their size.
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

// JPEG lossless (or baseline, 8 bits) slice whose frame marker (SOF3, SOF0)
// reads FF F7, the JPEG-LS one, and whose scan begins with FF 01: DCMTK's
// search for the bit depth steps over both segments and then stays at FF 01.
void writeEndlessBitDepthScan(const std::string& path, const Phantom& p, int z, Codec codec);
// Uncompressed slice of 64383 x 64383 samples of 32 bits in 1112544299
// frames: that is 2^64 + 5856428 bytes, and the pixel data holds 5856428.
void writeWrappingSize(const std::string& path, const Phantom& p, int z);
constexpr int kWrapSide = 64383;
constexpr long kWrapFrames = 1112544299;
constexpr uint32_t kWrapBytes = 5856428;
// Uncompressed 8-bit slice that declares side x side samples and holds the
// first `bytes` of them: 16384 x 16384 from 1 MiB, or a series of ten 8192 x
// 8192 from 512 KiB each (paths in slice order).
void writeUnderfilledImage(const std::string& path, const Phantom& p, int z, int side, uint32_t bytes);
std::vector<std::string> writeUnderfilledSeries(const std::string& dir, const Phantom& p);
constexpr int kUnderfilledSide = 16384;
constexpr uint32_t kUnderfilledBytes = 1u << 20;
constexpr int kUnderfilledSeriesSide = 8192;
constexpr uint32_t kUnderfilledSeriesBytes = 512u << 10;
constexpr int kUnderfilledSeriesSlices = 10;

// JPEG streams of 20000 x 20000 behind the phantom's header, EOI after their
// first scan: a baseline stream of three components whose first scan holds
// one, a progressive stream, and a lossless stream of two components whose
// first scan holds one. Each makes the IJG decoder lay out a coefficient or
// difference buffer for the whole stream before anything is compared.
enum class BiggerStream { BaselineThreeComponents, Progressive, LosslessTwoComponents };
void writeStreamBiggerThanHeader(const std::string& path, const Phantom& p, int z, BiggerStream kind);
constexpr int kBiggerStreamSide = 20000;
// An 8-bit slice whose header declares 256 x 256 and whose baseline stream
// holds a whole image of 240 x 256.
void writeStreamSmallerThanHeader(const std::string& path, const Phantom& p, int z);
constexpr int kSmallerStreamSide = 256;
constexpr int kSmallerStreamRows = 240;
// An 8-bit progressive slice of side x side whose stream, a blank 64 x 64
// one with its frame header resized, has `scans` empty scans after the
// encoder's, and comments enough for a stream of its size.
void writeEmptyScans(const std::string& path, const Phantom& p, int z, int side, int scans);
constexpr int kEncoderProgressiveScans = 6;  // of DCMTK's progressive grey stream
constexpr int kManyScansSide = 2048;
constexpr int kManyScans = 20000;
// A blank 8-bit slice of 2048 x 2048 in baseline or lossless JPEG whose scan
// keeps its first 1 kB and then ends with EOI: the decoder reads the rest as
// zeros.
void writeScanCutShort(const std::string& path, const Phantom& p, int z, Codec codec);
constexpr int kScanCutSide = 2048;
constexpr size_t kScanCutBytes = 1024;
// An RGB slice of 2048 x 2048 whose baseline stream codes its components in
// scans of their own: 20001 scans of the first, none of the others.
void writeScansOfOneComponent(const std::string& path, const Phantom& p, int z);
// Uncompressed 1-bit frames of side x side, their bits back to back, all
// zero (the file sparse past its header).
void writePackedFrames(const std::string& path, const Phantom& p, int z, int side, int frames);
// A blank 8-bit JPEG-LS slice of side x side: 16384 x 16384 (beyond the
// frame limit) in 2.2 kB.
void writeBlankJpegLs8(const std::string& path, const Phantom& p, int z, int side);
constexpr int kBeyondLimitSide = 16384;
// An uncompressed 16-bit slice of side x side, all zero (a hole in the file).
void writeZeroSlice16(const std::string& path, const Phantom& p, int z, int side);
// A JPEG lossless slice whose stream is cut in two fragments with `count`
// empty ones between them.
void writeEmptyFragments(const std::string& path, const Phantom& p, int z, int count);
constexpr int kEmptyFragments = 120000;

struct HostileFile {
    const char* name;
    std::function<void(const std::string& path, const Phantom& p, int z)> write;
    bool indexed;  // its header reads as a slice of the phantom's series (without the strict checks)
    bool strict;   // and passes the strict checks of "reject" too
    bool large;    // over 50 MB (most of it a hole in the file)
    // Read within the bounds, frame 0 the phantom's slice; else refused.
    bool reads = false;
};
std::vector<HostileFile> hostileFiles();

// Offset and length of the first fragment of a compressed file's pixel data.
struct Span {
    size_t at = 0;
    size_t size = 0;
};
Span firstFragment(const std::string& bytes);

}  // namespace dicomfx
