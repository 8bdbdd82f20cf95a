// What the headers of the fixture files declare, against what their pixel
// data holds: a hostile file must declare what it cannot hold (or the checks
// it feeds refuse it for some other reason), an unusual one exactly what it
// holds.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dicom_hostile.h"
#include "dicom_reference.h"
#include "dicom_reframe.h"
#include "dicom_unusual.h"

using namespace dicomfx;

namespace {

// How the pixel data's bytes stand to rows x columns x bytes per sample x
// frames, the size the header declares.
enum class Holds {
    Every,             // every declared byte
    EveryAndAPad,      // every declared byte and one more, to make the length even
    WrappedSize,       // the declared size modulo 2^64, which is far beyond 2^64
    FarFewer,          // `held` bytes, a small part of it, in a file not much larger
    Compressed,        // fragments
    FramePerFragment,  // one fragment per frame, each a JPEG-LS stream
};

struct Declared {
    const char* file;
    // Writes the file (or the series) into the directory; its paths.
    std::function<std::vector<std::string>(const std::string& dir)> write;
    size_t files;
    bool samplesPerPixel;
    int rows, cols, bitsAllocated;
    long frames;
    Holds holds;
    uint64_t held = 0;  // FarFewer: what the pixel data holds
};

Phantom small() { return withSize(Phantom(), 16, 16); }

std::function<std::vector<std::string>(const std::string&)> oneFile(const std::function<void(const std::string&)>& write)
{
    return [write](const std::string& dir) {
        write(dir + "/f.dcm");
        return std::vector<std::string>{dir + "/f.dcm"};
    };
}

std::function<std::vector<std::string>(const std::string&)> oddSize(Codec codec)
{
    return oneFile([codec](const std::string& path) { writeOddSize(path, codec); });
}

std::vector<Declared> declaredFiles()
{
    return {
        {"size that wraps", oneFile([](const std::string& path) { writeWrappingSize(path, small(), 2); }), 1, true,
         kWrapSide, kWrapSide, 32, kWrapFrames, Holds::WrappedSize},
        {"16384 x 16384 from 1 MiB", oneFile([](const std::string& path) {
             writeUnderfilledImage(path, small(), 2, kUnderfilledSide, kUnderfilledBytes);
         }),
         1, true, kUnderfilledSide, kUnderfilledSide, 8, 1, Holds::FarFewer, kUnderfilledBytes},
        {"series of 8192 x 8192 from 512 KiB", [](const std::string& dir) { return writeUnderfilledSeries(dir, small()); },
         size_t(kUnderfilledSeriesSlices), true, kUnderfilledSeriesSide, kUnderfilledSeriesSide, 8, 1, Holds::FarFewer,
         kUnderfilledSeriesBytes},
        {"no SamplesPerPixel", oneFile(writeNoSamplesPerPixel), 1, false, 64, 64, 16, 1, Holds::Every},
        {"23 x 17 uncompressed", oddSize(Codec::Raw), 1, true, kOddRows, kOddCols, 8, 1, Holds::EveryAndAPad},
        {"23 x 17 RLE", oddSize(Codec::Rle), 1, true, kOddRows, kOddCols, 16, 1, Holds::Compressed},
        {"23 x 17 JPEG lossless", oddSize(Codec::JpegLossless), 1, true, kOddRows, kOddCols, 16, 1, Holds::Compressed},
        {"23 x 17 JPEG-LS", oddSize(Codec::JpegLsLossless), 1, true, kOddRows, kOddCols, 16, 1, Holds::Compressed},
        {"40 blank JPEG-LS frames", oneFile(writeBlankJpegLsFrames), 1, true, kMultiFrameSide, kMultiFrameSide, 16,
         kBlankFrames, Holds::FramePerFragment},
    };
}

void expectHolds(const Declared& d, const std::string& path, const ImageHeader& h, long frames)
{
    const uint64_t declared = uint64_t(h.rows) * h.cols * (h.bitsAllocated / 8) * uint64_t(frames);  // modulo 2^64
    switch (d.holds) {
    case Holds::Every:
        EXPECT_EQ(h.pixelBytes, declared);
        break;
    case Holds::EveryAndAPad:
        EXPECT_EQ(h.pixelBytes, declared + 1);
        break;
    case Holds::WrappedSize:
        EXPECT_EQ(h.pixelBytes, declared);
        EXPECT_GT(static_cast<long double>(h.rows) * h.cols * (h.bitsAllocated / 8) * frames, 0x1p64L);
        break;
    case Holds::FarFewer:
        EXPECT_EQ(h.pixelBytes, d.held);
        EXPECT_GE(declared, 100 * d.held);
        EXPECT_LT(fileSize(path), long(d.held) + 4096);
        break;
    case Holds::Compressed:
        EXPECT_FALSE(readPixelSequence(path).fragments.empty());
        break;
    case Holds::FramePerFragment: {
        const PixelSequence seq = readPixelSequence(path);
        EXPECT_EQ(seq.fragments.size(), size_t(frames));
        for (const std::string& f : seq.fragments) EXPECT_EQ(f.substr(0, 4), "\xFF\xD8\xFF\xF7");  // SOI, SOF55
        break;
    }
    }
}

}  // namespace

TEST(FixtureHeaders, DeclareWhatThePixelDataHoldsOrCannotHold)
{
    for (const Declared& d : declaredFiles()) {
        SCOPED_TRACE(d.file);
        TempDir dir;
        const std::vector<std::string> paths = d.write(dir.path());
        ASSERT_EQ(paths.size(), d.files);
        for (const std::string& path : paths) {
            const ImageHeader h = imageHeaderOf(path);
            ASSERT_TRUE(h.loaded) << path;
            EXPECT_EQ(h.hasSamplesPerPixel, d.samplesPerPixel);
            EXPECT_EQ(h.rows, d.rows);
            EXPECT_EQ(h.cols, d.cols);
            EXPECT_EQ(h.bitsAllocated, d.bitsAllocated);
            // A file without NumberOfFrames holds one.
            const long frames = std::max(h.frames, 1L);
            EXPECT_EQ(frames, d.frames);
            expectHolds(d, path, h, frames);
        }
    }
}
