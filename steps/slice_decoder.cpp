// The direct decoder: the header is parsed once, then the first frame is read
// (and decompressed by the registered codec) straight into the slice's array
// and mapped there in one pass.
#include "slice_decoder.h"

#include <cstdint>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include "dicom_codecs.h"
#include "first_frame_fragments.h"
#include "jpeg_frame_header.h"
#include "pixel_fragments.h"
#include "slice_grey_layout.h"
#include "slice_samples.h"
#include "slice_source.h"
#include "sound_pixel_data.h"

namespace {
constexpr Uint32 kHeaderReadLength = 4096;  // larger values are read when used

// A JPEG decoder writes the frame its stream declares and reports success even
// when that is smaller than Rows x Columns: only a grey frame of exactly that
// size, decoded to 16-bit words, is known to fill every sample.
bool jpegFillsFrame(DcmPixelData& pixels, int rows, int cols)
{
    const OriginalPixels original = originalPixels(pixels);
    if (DcmXfer(original.syntax).getJPEGProcess8Bit() == 0 || !original.fragments) return false;
    FirstFrame first;
    JpegFrameHeader frame;
    return firstFrameFragments(*original.fragments, 1, false, first) &&
           readJpegFrameHeader(first.fragments.data(), first.fragments.size(), frame) && frame.rows == rows &&
           frame.cols == cols && frame.components == 1 && frame.precision > 8;
}
}  // namespace

bool decodeLoadedSlice(DcmDataset& ds, DecodedSlice& slice)
{
    registerDicomDecoders();
    SampleMapping m;
    int rows = 0, cols = 0;
    if (!directGreyLayout(ds, m, rows, cols)) return false;

    DcmElement* element = nullptr;
    if (ds.findAndGetElement(DCM_PixelData, element).bad()) return false;
    auto* pixels = dynamic_cast<DcmPixelData*>(element);
    const size_t count = size_t(rows) * cols;
    Uint32 frameBytes = 0;
    if (!pixels || pixels->getUncompressedFrameSize(&ds, frameBytes).bad() || frameBytes != count * 2) return false;

    if (jpegFillsFrame(*pixels, rows, cols))
        slice.data.createUncleared(tUshort, cols, rows, 1);
    else
        slice.data.create(tUshort, cols, rows, 1);
    Uint32 fragment = 0;
    OFString colourModel;
    if (!slice.data.data ||
        pixels->getUncompressedFrame(&ds, 0, fragment, slice.data.data, frameBytes, colourModel).bad() ||
        !isMonochrome(colourModel))
        return false;
    mapStoredSamples(slice.data.ptr<uint16_t>(), count, m);
    modalityRange(m, slice.vmin, slice.vmax);
    slice.width = cols;
    slice.height = rows;
    slice.ok = true;
    return true;
}

bool loadSliceHeader(const std::string& path, DcmFileFormat& file)
{
    return file.loadFile(path.c_str(), EXS_Unknown, EGL_noChange, kHeaderReadLength, ERM_autoDetect).good();
}

bool decodeSliceDirect(const std::string& path, DecodedSlice& slice)
{
    DcmFileFormat file;
    if (!loadSliceHeader(path, file)) return false;
    return soundPixelData(*file.getDataset()) && decodeLoadedSlice(*file.getDataset(), slice);
}

std::unique_ptr<DecodedSlice> decodeSlice(const std::string& path, const SliceSource* source)
{
    if (source) {
        auto slice = std::make_unique<DecodedSlice>();
        if (readSliceSource(path, *source, *slice)) return slice;
    }
    DcmFileFormat file;
    if (!loadSliceHeader(path, file)) return std::make_unique<DecodedSlice>();
    return decodeSlice(path, *file.getDataset(), nullptr);
}

std::unique_ptr<DecodedSlice> decodeSlice(const std::string& path, DcmDataset& header, const SliceSource* source)
{
    auto slice = std::make_unique<DecodedSlice>();
    if (source && readSliceSource(path, *source, *slice)) return slice;
    // A refused file goes to no decoder.
    if (!soundPixelData(header) || decodeLoadedSlice(header, *slice)) return slice;
    return decodeCheckedWithDicomImage(header);
}
