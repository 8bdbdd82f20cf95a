// The direct decoder: the header is parsed once, then the first frame is read
// (and decompressed by the registered codec) straight into the slice's array
// and mapped there in one pass.
#include "slice_decoder.h"

#include <cstdint>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include "dicom_codecs.h"
#include "jpeg_frame_header.h"
#include "slice_grey_layout.h"
#include "slice_samples.h"
#include "slice_source.h"

namespace {
constexpr Uint32 kHeaderReadLength = 4096;  // larger values are read when used

// A JPEG decoder writes the frame its stream declares and reports success even
// when that is smaller than Rows x Columns: only a grey frame of exactly that
// size, decoded to 16-bit words, is known to fill every sample.
bool jpegFillsFrame(DcmDataset& ds, DcmPixelData& pixels, int rows, int cols)
{
    const DcmXfer xfer(ds.getOriginalXfer());
    if (!xfer.isEncapsulated() || xfer.getJPEGProcess8Bit() == 0) return false;
    E_TransferSyntax repType = EXS_Unknown;
    const DcmRepresentationParameter* repParam = nullptr;
    pixels.getOriginalRepresentationKey(repType, repParam);
    DcmPixelSequence* fragments = nullptr;
    DcmPixelItem* first = nullptr;  // item 0 is the offset table
    Uint8* bytes = nullptr;
    if (pixels.getEncapsulatedRepresentation(repType, repParam, fragments).bad() || !fragments ||
        fragments->getItem(first, 1).bad() || !first || first->getUint8Array(bytes).bad() || !bytes)
        return false;
    JpegFrameHeader frame;
    return readJpegFrameHeader(bytes, first->getLength(), frame) && frame.rows == rows && frame.cols == cols &&
           frame.components == 1 && frame.precision > 8;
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

    if (jpegFillsFrame(ds, *pixels, rows, cols))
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

bool decodeSliceDirect(const std::string& path, DecodedSlice& slice)
{
    DcmFileFormat file;
    if (file.loadFile(path.c_str(), EXS_Unknown, EGL_noChange, kHeaderReadLength, ERM_autoDetect).bad()) return false;
    return decodeLoadedSlice(*file.getDataset(), slice);
}

std::unique_ptr<DecodedSlice> decodeSlice(const std::string& path, const SliceSource* source)
{
    auto slice = std::make_unique<DecodedSlice>();
    if (source && readSliceSource(path, *source, *slice)) return slice;
    if (decodeSliceDirect(path, *slice)) return slice;
    return decodeSliceWithDicomImage(path);
}

std::unique_ptr<DecodedSlice> decodeSlice(const std::string& path, DcmDataset& header, const SliceSource* source)
{
    auto slice = std::make_unique<DecodedSlice>();
    if (source && readSliceSource(path, *source, *slice)) return slice;
    if (decodeLoadedSlice(header, *slice)) return slice;
    return decodeSliceWithDicomImage(path);
}
