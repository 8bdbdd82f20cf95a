// Legal but unusual DICOM files: written with DCMTK's encoders from phantom
// slices or blank images, then re-framed or given extra marker segments in
// their bytes. DCMTK reads every one without complaint.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dicom_fixtures.h"

namespace dicomfx {

// The phantom of the unusual files: 64 x 64, 12 stored bits in 16.
Phantom unusualPhantom();
// The slice of it a single-frame file holds; a multi-frame file holds this
// one and the two after it.
constexpr int kUnusualSlice = 5;

// An uncompressed slice without SamplesPerPixel.
void writeNoSamplesPerPixel(const std::string& path);
// A JPEG lossless slice whose first fragment ends inside the DHT segment after
// the frame header, the rest in fragments of 64 bytes.
void writeJpegSplitInDht(const std::string& path);
// Three frames (three slices), each cut into fragments of about a third of it,
// JPEG lossless with a filled or an empty offset table, or JPEG-LS with an
// empty one.
void writeJpegFramesInFragments(const std::string& path, bool offsetTable);
void writeJpegLsFramesInFragments(const std::string& path);
// 4096 x 4096 16-bit JPEG-LS: every sample the same, or all but a few.
void writeBlankJpegLs(const std::string& path);
void writeNearlyBlankJpegLs(const std::string& path);
constexpr int kBlankSide = 4096;
// 40 blank 512 x 512 16-bit JPEG-LS frames, frame k a constant of its own.
void writeBlankJpegLsFrames(const std::string& path);
constexpr int kBlankFrames = 40;
// 520 uncompressed 512 x 512 16-bit frames (272 629 760 bytes of them), frame 0
// a phantom slice and the others constants; written without holding them all.
void writeLargeMultiFrame(const std::string& path);
constexpr int kLargeFrames = 520;
constexpr int kMultiFrameSide = 512;
// 3000 such frames (1.5 GiB, a hole past frame 0) with an overlay plane in
// bit 15 and no Overlay Data.
constexpr int kOverlayFrames = 3000;
// JPEG lossless or baseline with APP1, COM and DRI (restart interval 0)
// segments between SOI and the frame header.
void writeJpegWithExtraSegments(const std::string& path, Codec codec);
// The same with two fill bytes (FF) before every marker after SOI up to SOS.
void writeJpegWithFillBytes(const std::string& path, Codec codec);
// JPEG-LS with an LSE segment (preset coding parameters, the defaults for its
// precision) before SOS.
void writeJpegLsWithPresets(const std::string& path);
// RLE of 1 (8-bit grey), 2 (16-bit grey), 3 (8-bit RGB) or 6 (16-bit RGB)
// segments.
void writeRleSegments(const std::string& path, int segments);
// A 23 x 17 slice (odd width and height).
void writeOddSize(const std::string& path, Codec codec);
constexpr int kOddCols = 23;
constexpr int kOddRows = 17;

// 1-bit grey frames of 99 x 99, their bits back to back (4 frames: 4901
// bytes, padded to 4902), bit (x, y) of frame k set where x + 2y + k is a
// multiple of 3.
void writePackedBitFrames(const std::string& path);
constexpr int kPackedSide = 99;
constexpr int kPackedFrames = 4;

// A JPEG stream of the unusual phantom's slice as DCMTK's encoder for one
// process writes it (at 8 bits, or at 12 or 16 in 16 allocated), its frame
// header SOF0 turned into SOF1 where asked.
struct JpegStreamKind {
    const char* name;
    Codec codec;
    int bits;
    bool sof1;
};
const std::vector<JpegStreamKind>& jpegStreamKinds();
// The syntaxes of the JPEG processes DCMTK decodes.
const std::vector<E_TransferSyntax>& jpegSyntaxes();
// That stream saved under a transfer syntax, which may name another process.
void writeJpegStreamAs(const std::string& path, const JpegStreamKind& kind, E_TransferSyntax syntax);
// The same stream under the syntax of its own process.
void writeJpegStream(const std::string& path, const JpegStreamKind& kind);
// Frame 0 of such a file as the program stores it: the phantom's for a
// lossless stream, empty for a lossy one.
std::vector<uint16_t> jpegStreamFrame(const JpegStreamKind& kind);
// JPEG-LS lossless of the slice, a kind the JPEG stream writers take too.
JpegStreamKind jpegLsStreamKind();

// Such a stream under its own syntax, cut into fragments of `size` bytes
// (even): from its first byte, or with its header (SOI through the first scan
// header) whole in the first fragment and the scans cut after it. DCMTK's
// JPEG decoders misread or refuse most such frames.
void writeSplitStream(const std::string& path, const JpegStreamKind& kind, size_t size, bool headerWhole);
// Three frames of JPEG lossless, each cut into fragments of 2 bytes from its
// first byte, with a filled offset table.
void writeJpegFramesInSmallFragments(const std::string& path);

struct UnusualFile {
    std::string name;
    std::function<void(const std::string& path)> write;
    bool grey;   // a grey image the program reads
    bool large;  // over 50 MB written
    // Frame 0 as the program stores it; empty for a lossy or colour file.
    std::function<std::vector<uint16_t>()> expected;
    // For a file that spreads frame 0 over small fragments: the same frame in
    // one fragment, whose decode is the one to match.
    std::function<void(const std::string& path)> oneFragment = {};
};
std::vector<UnusualFile> unusualFiles();

// DCMTK's frame 0 of the file (see dcmtkFrame0), or of the same frame in one
// fragment where the file has one.
std::vector<uint16_t> referenceFrame0(const UnusualFile& u, const std::string& path, bool partialAccess = false);

// Writes each file of the table that is not large, as "unusual.dcm" alone in
// a scratch directory, and hands it on while it exists.
void forEachSmallUnusualFile(const std::function<void(const UnusualFile&, const std::string& path)>& use);

}  // namespace dicomfx
