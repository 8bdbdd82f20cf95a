// DICOM test series written with DCMTK: a CT phantom (a sphere in air) and the
// pieces to build broken or unusual files from it.
#pragma once

#include "temp_dir.h"

#include <dcmtk/dcmdata/dcxfer.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class DcmFileFormat;
class DcmDataset;

namespace dicomfx {

// Values of 1.5 GiB in hostile files (holes in the file): an image position,
// the pixel data of an overlay's frames, Overlay Data, LUT Data.
constexpr uint32_t kHugeValueBytes = 3u << 29;

// JpegBaseline needs at most 8 stored bits; RawBigEndian is uncompressed
// explicit VR big endian. JpegExtended, JpegSpectral and JpegProgressive are
// the lossy DCT processes of 8 or 12 bits (SOF1 or SOF0, and SOF2).
enum class Codec {
    Raw,
    Rle,
    JpegLossless,
    JpegLsLossless,
    JpegBaseline,
    RawBigEndian,
    JpegExtended,
    JpegSpectral,
    JpegProgressive
};
// Sphere: a sphere in air. Head: a CT-like head (skull shell with orbits and a
// nasal opening, brain, air around it) and a small plastic rod beside it.
enum class Shape { Sphere, Head };

struct Phantom {
    int rows = 32;
    int cols = 32;
    int slices = 12;
    int bitsStored = 12;
    int bitsAllocated = 16;  // 8 or 16
    bool signedPixels = false;
    double slope = 1.0;
    double intercept = -1024.0;
    double spacing = 0.5;                           // mm per pixel, both directions
    double origin[3] = {-8.0, -8.0, 40.0};          // position of slice 0
    double step[3] = {0.0, 0.0, -2.5};              // position change per slice
    double orientation[6] = {1, 0, 0, 0, 1, 0};
    int seriesNumber = 1;
    int firstInstance = 1;
    int sphereValue = 1000;  // modality value inside the sphere
    int airValue = -1000;    // modality value outside, plus a small texture
    Codec codec = Codec::Raw;
    bool shuffledNames = true;  // file names in another order than the slices
    std::string namePrefix = "im";
    Shape shape = Shape::Sphere;
};

// Stored (raw) sample of voxel (x, y) of slice z.
int storedValue(const Phantom& p, int x, int y, int z);
// Modality value of that voxel: stored x slope + intercept.
double modalityValue(const Phantom& p, int x, int y, int z);
// The sample the reader should give: modality value + 32768, modulo 65536.
unsigned short expectedSample(const Phantom& p, int x, int y, int z);
// Every expected sample of slice z, row by row.
std::vector<unsigned short> expectedFrame(const Phantom& p, int z);

// Samples in 8 allocated and stored bits: modality value = stored - 128,
// the sphere at 100 and the air at -100.
void storeIn8Bits(Phantom& p);

// The phantom with another slice size.
Phantom withSize(Phantom p, int rows, int cols);

// The file of slice z, ready to be changed before it is saved.
std::unique_ptr<DcmFileFormat> phantomSlice(const Phantom& p, int z);
// Slice z's header declaring rows x cols, its pixel data the 1 x 1 slice's,
// for the caller to replace: for images too large to build sample by sample.
std::unique_ptr<DcmFileFormat> sliceHeader(const Phantom& p, int z, int rows, int cols);
// The same declaring 1-bit frames of side x side (their bits back to back).
std::unique_ptr<DcmFileFormat> bitFramesHeader(const Phantom& p, int z, int side, int frames);
// Puts the samples, one after another, as pixel data of 8 or 16 allocated
// bits; throws std::runtime_error on failure.
void putPixelData(DcmDataset& ds, const std::vector<unsigned short>& samples, int bitsAllocated);
// Registers DCMTK's encoders and decoders (RLE, JPEG, JPEG-LS) once for the
// life of the process.
void registerCodecs();
// Encodes the pixel data with the codec's encoder (the uncompressed codecs
// leave it) and gives the transfer syntax to save with; throws
// std::runtime_error on failure.
E_TransferSyntax encodeSlice(DcmDataset& ds, Codec codec);
// Saves with the codec's transfer syntax; throws std::runtime_error on failure.
void saveSlice(DcmFileFormat& file, const std::string& path, Codec codec);
// File name of slice z (inside the series' directory).
std::string sliceFileName(const Phantom& p, int z);
// Writes every slice into dir (created when missing); paths in slice order.
std::vector<std::string> writePhantomSeries(const std::string& dir, const Phantom& p);
// The same with each of `slices` slices written by `write` (paths in slice order).
std::vector<std::string> writeSeriesWith(const std::string& dir, Phantom p, int slices,
                                         const std::function<void(const std::string&, const Phantom&, int)>& write);

using ::TempDir;

// Helpers for broken files.
void writeTextFile(const std::string& path, const std::string& text);
// The pixel data (explicit VR, OB or OW) that ends a saved file, its length
// set to `length` and the file grown to hold it: the bytes it had stay, the
// new ones read as zeros and take no disk space. Gives the offset of the
// value's first byte.
size_t growPixelData(const std::string& path, uint32_t length);
void truncateFile(const std::string& path, long size);
long fileSize(const std::string& path);

}  // namespace dicomfx
