// The direct decoder: the header is parsed once, then the first frame is read
// (and decompressed by the registered codec) straight into the slice's array
// and mapped there in one pass.
#include "slice_decoder.h"

#include <cstdint>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>

#include "bounded_file_format.h"
#include "dicom_codecs.h"
#include "slice_grey_layout.h"
#include "slice_samples.h"
#include "slice_source.h"
#include "ready_for_decoders.h"

bool decodeLoadedSlice(DcmDataset& ds, DecodedSlice& slice)
{
    // Decoders are registered before getUncompressedFrame can need one.
    registerDicomDecoders();
    SampleMapping m;
    int rows = 0, cols = 0;
    // Any layout that directGreyLayout does not map itself is refused; rows and cols are taken
    // from it.
    if (!directGreyLayout(ds, m, rows, cols)) return false;

    DcmElement* element = nullptr;
    if (ds.findAndGetElement(DCM_PixelData, element).bad()) return false;
    auto* pixels = dynamic_cast<DcmPixelData*>(element);
    const size_t count = size_t(rows) * cols;
    Uint32 frameBytes = 0;
    // Only 16-bit samples are accepted: a 512 x 512 frame must be exactly 524288 bytes, which is
    // the size of the array created below.
    if (!pixels || pixels->getUncompressedFrameSize(&ds, frameBytes).bad() || frameBytes != count * 2) return false;

    // The pixel data check has made sure the decoder writes every sample.
    slice.data.createUncleared(tUshort, cols, rows, 1);
    Uint32 fragment = 0;
    OFString colourModel;
    if (!slice.data.data ||
        pixels->getUncompressedFrame(&ds, 0, fragment, slice.data.data, frameBytes, colourModel).bad() ||
        !isMonochrome(colourModel))
        return false;
    // Maps the stored words in place, and sets the range from the same mapping.
    mapStoredSamples(slice.data.ptr<uint16_t>(), count, m);
    modalityRange(m, slice.vmin, slice.vmax);
    slice.width = cols;
    slice.height = rows;
    slice.ok = true;
    return true;
}

bool loadSliceHeader(const std::string& path, BoundedFileFormat& file)
{
    return loadBoundedFile(path, kHeaderReadLength, file, &file.share());
}

bool loadSliceHeader(const std::string& path, DcmFileFormat& file)
{
    return loadBoundedFile(path, kHeaderReadLength, file, nullptr);
}

bool decodeSliceDirect(const std::string& path, DecodedSlice& slice)
{
    BoundedFileFormat file;
    if (!loadSliceHeader(path, file)) return false;
    // The direct decoder runs only on a file that readyForDecoders has passed.
    return readyForDecoders(*file.getDataset()) && decodeLoadedSlice(*file.getDataset(), slice);
}

std::unique_ptr<DecodedSlice> decodeSlice(const std::string& path, const SliceSource* source)
{
    // A source read avoids parsing the file; when it fails, for example because the file has
    // changed, the file is loaded and decoded again from the start.
    if (source) {
        auto slice = std::make_unique<DecodedSlice>();
        if (readSliceSource(path, *source, *slice)) return slice;
    }
    BoundedFileFormat file;
    // A file that will not load gives an empty slice with ok false, never null.
    if (!loadSliceHeader(path, file)) return std::make_unique<DecodedSlice>();
    // nullptr because the source has already been tried.
    return decodeSlice(path, *file.getDataset(), nullptr);
}

std::unique_ptr<DecodedSlice> decodeSlice(const std::string& path, DcmDataset& header, const SliceSource* source)
{
    auto slice = std::make_unique<DecodedSlice>();
    if (source && readSliceSource(path, *source, *slice)) return slice;
    // A refused file goes to no decoder.
    if (!readyForDecoders(header) || decodeLoadedSlice(header, *slice)) return slice;
    // Reached only when the checks have passed but the direct decoder has declined; DicomImage
    // decodes from the same header.
    return decodeCheckedWithDicomImage(header);
}
