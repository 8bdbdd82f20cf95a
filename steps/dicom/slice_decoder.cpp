// The direct decoder: frame 0 of the canonical data set read (and
// decompressed by the registered codec) straight into the slice's array and
// mapped there in one pass; and the choice between the routes.
#include "slice_decoder.h"

#include <cstdint>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>

#include "dicom_codecs.h"
#include "slice_file.h"
#include "slice_grey_layout.h"
#include "slice_samples.h"
#include "slice_source.h"

namespace {
std::unique_ptr<DecodedSlice> failed(std::string reason)
{
    auto slice = std::make_unique<DecodedSlice>();
    slice->failure = std::move(reason);
    return slice;
}

// The canonical data set with frame 0 of a file, or null with the reason.
DcmDataset* frameOf(SliceFile& file, std::string& reason)
{
    return file.readHeader(reason) ? file.readFrame(reason) : nullptr;
}
// The samples of the file, read where the source says or decoded from frame 0.
std::unique_ptr<DecodedSlice> samplesOf(SliceFile& file, const SliceSource* source)
{
    auto slice = std::make_unique<DecodedSlice>();
    if (source && readSliceSource(file, *source, *slice)) return slice;
    std::string reason;
    DcmDataset* frame = frameOf(file, reason);
    if (!frame) return failed(reason);
    if (decodeLoadedSlice(*frame, *slice)) return slice;
    slice = decodeCheckedWithDicomImage(*frame);
    if (!slice->ok) slice->failure = "the decoder cannot read its first frame as a grey image";
    return slice;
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

    // The pixel data check has made sure the decoder writes every sample.
    slice.data.createUncleared(tUshort, cols, rows, 1);
    Uint32 fragment = 0;
    OFString colourModel;
    try {
        if (!slice.data.data ||
            pixels->getUncompressedFrame(&ds, 0, fragment, slice.data.data, frameBytes, colourModel).bad() ||
            !isMonochrome(colourModel))
            return false;
    } catch (...) {
        return false;
    }
    mapStoredSamples(slice.data.ptr<uint16_t>(), count, m);
    modalityRange(m, slice.vmin, slice.vmax);
    slice.width = cols;
    slice.height = rows;
    slice.ok = true;
    return true;
}

std::unique_ptr<DecodedSlice> decodeSlice(const std::string& path, const SliceSource* source, bool descriptive)
{
    SliceFile file(path);
    return decodeSlice(file, source, descriptive);
}

std::unique_ptr<DecodedSlice> decodeSlice(SliceFile& file, const SliceSource* source, bool descriptive)
{
    std::optional<DescriptiveStrings> strings;
    std::string unread;
    if (descriptive && file.readHeader(unread)) strings = descriptiveStrings(file.header());
    std::unique_ptr<DecodedSlice> slice = samplesOf(file, source);
    slice->descriptive = std::move(strings);
    return slice;
}

