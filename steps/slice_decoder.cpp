// The direct decoder: the header is parsed once, then the first frame is read
// (and decompressed by the registered codec) straight into the slice's array
// and mapped there in one pass.
#include "slice_decoder.h"

#include <cmath>
#include <cstdint>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>

#include "dicom_codecs.h"
#include "slice_samples.h"

namespace {
constexpr Uint32 kHeaderReadLength = 4096;  // larger values are read when used

bool wholeNumber(double v, int32_t& out)
{
    if (!(std::fabs(v) < double(1 << 30)) || v != std::floor(v)) return false;
    out = static_cast<int32_t>(v);
    return true;
}

// No rescale, or slope and intercept both given as whole numbers whose
// modality values fit in 32 bits.
bool wholeRescale(DcmDataset& ds, SampleMapping& m)
{
    Float64 slope = 1, intercept = 0;
    const bool hasSlope = ds.findAndGetFloat64(DCM_RescaleSlope, slope).good();
    const bool hasIntercept = ds.findAndGetFloat64(DCM_RescaleIntercept, intercept).good();
    if (!hasSlope && !hasIntercept) return true;
    if (!hasSlope || !hasIntercept) return false;
    if (!wholeNumber(slope, m.slope) || !wholeNumber(intercept, m.intercept) || m.slope == 0) return false;
    return std::abs(int64_t(m.slope)) * 65536 + std::abs(int64_t(m.intercept)) < (int64_t(1) << 31);
}

bool isMonochrome(const OFString& colourModel)
{
    return colourModel == "MONOCHROME1" || colourModel == "MONOCHROME2";
}

bool isUint16(DcmDataset& ds, const DcmTagKey& tag, Uint16& v)
{
    return ds.findAndGetUint16(tag, v).good();
}

// X-ray angiography and fluoroscopy images keep their stored values: DicomImage
// ignores a rescale there.
bool isXRayAngiography(DcmDataset& ds)
{
    OFString sopClass, modality;
    ds.findAndGetOFString(DCM_SOPClassUID, sopClass);
    ds.findAndGetOFString(DCM_Modality, modality);
    static const OFString xRayClasses = "1.2.840.10008.5.1.4.1.1.12.";  // the classes of XA and XRF images
    return sopClass.compare(0, xRayClasses.size(), xRayClasses) == 0 || modality == "XA" || modality == "RF";
}

// A single-frame grey image of 16 allocated bits, its stored bits at the bottom.
bool directMapping(DcmDataset& ds, SampleMapping& m, Uint16& rows, Uint16& cols)
{
    Uint16 samples = 0, allocated = 0, stored = 0, high = 0, representation = 0;
    OFString photometric;
    Sint32 frames = 1;
    if (!isUint16(ds, DCM_SamplesPerPixel, samples) || samples != 1) return false;
    if (ds.findAndGetOFString(DCM_PhotometricInterpretation, photometric).bad() || !isMonochrome(photometric)) return false;
    if (!isUint16(ds, DCM_BitsAllocated, allocated) || allocated != 16) return false;
    if (!isUint16(ds, DCM_BitsStored, stored) || stored < 1 || stored > 16) return false;
    if (!isUint16(ds, DCM_HighBit, high) || high != stored - 1) return false;
    if (!isUint16(ds, DCM_PixelRepresentation, representation) || representation > 1) return false;
    if (!isUint16(ds, DCM_Rows, rows) || rows == 0 || !isUint16(ds, DCM_Columns, cols) || cols == 0) return false;
    if (ds.tagExists(DCM_NumberOfFrames) && (ds.findAndGetSint32(DCM_NumberOfFrames, frames).bad() || frames != 1))
        return false;
    if (ds.tagExists(DCM_ModalityLUTSequence) || isXRayAngiography(ds)) return false;
    m.bitsStored = stored;
    m.isSigned = representation == 1;
    return wholeRescale(ds, m);
}

}  // namespace

bool decodeSliceDirect(const std::string& path, DecodedSlice& slice)
{
    registerDicomDecoders();
    DcmFileFormat file;
    if (file.loadFile(path.c_str(), EXS_Unknown, EGL_noChange, kHeaderReadLength, ERM_autoDetect).bad()) return false;
    DcmDataset& ds = *file.getDataset();
    SampleMapping m;
    Uint16 rows = 0, cols = 0;
    if (!directMapping(ds, m, rows, cols)) return false;

    DcmElement* element = nullptr;
    if (ds.findAndGetElement(DCM_PixelData, element).bad()) return false;
    auto* pixels = dynamic_cast<DcmPixelData*>(element);
    const size_t count = size_t(rows) * cols;
    Uint32 frameBytes = 0;
    if (!pixels || pixels->getUncompressedFrameSize(&ds, frameBytes).bad() || frameBytes != count * 2) return false;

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

std::unique_ptr<DecodedSlice> decodeSlice(const std::string& path)
{
    auto slice = std::make_unique<DecodedSlice>();
    if (decodeSliceDirect(path, *slice)) return slice;
    return decodeSliceWithDicomImage(path);
}
