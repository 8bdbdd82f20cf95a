/*
 * Builds the seed series from a table of layouts, where each row gives a codec and a sample
 * layout. seedSeries turns each row, in table order, into a phantom of two 16 x 16 slices named
 * after the row.
 */
#include "dicom_seed_series.h"

namespace dicomfx {
namespace {
struct Layout {
    const char* name;
    Codec codec;
    int bitsAllocated;
    int bitsStored;
    bool isSigned;
};

const Layout kLayouts[] = {
    {"raw", Codec::Raw, 16, 12, false},
    {"rle", Codec::Rle, 16, 12, false},
    {"jpeg_lossless", Codec::JpegLossless, 16, 12, false},
    {"jpeg_ls", Codec::JpegLsLossless, 16, 12, false},
    {"jpeg_baseline", Codec::JpegBaseline, 8, 8, false},
    {"big_endian", Codec::RawBigEndian, 16, 12, false},
    {"raw_8bit", Codec::Raw, 8, 8, false},
    {"signed", Codec::Raw, 16, 16, true},
    {"rle_8bit", Codec::Rle, 8, 8, false},
};
}  // namespace

std::vector<SeedSeries> seedSeries()
{
    std::vector<SeedSeries> series;
    for (const Layout& l : kLayouts) {
        Phantom p;
        p.rows = p.cols = 16;
        p.slices = 2;
        p.codec = l.codec;
        p.bitsAllocated = l.bitsAllocated;
        p.bitsStored = l.bitsStored;
        p.signedPixels = l.isSigned;
        // Layouts with 8 stored bits go through storeIn8Bits before use.
        if (l.bitsStored == 8) storeIn8Bits(p);
        // The names are string literals, so the const char* in each SeedSeries stays valid.
        series.push_back({l.name, p});
    }
    return series;
}

}  // namespace dicomfx
