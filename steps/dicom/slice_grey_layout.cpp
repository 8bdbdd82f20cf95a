/*
 * Decides from a data set's header whether a slice is a plain grey image whose samples the reader
 * can map itself, and fills a SampleMapping and the image size when it is. directGreyLayout checks
 * the pixel module tag by tag and refuses anything DicomImage would treat differently: a modality
 * LUT, shared functional groups, or X-ray angiography and fluoroscopy. It then hands the rescale
 * to wholeRescale, which fills slope and intercept only when both are whole and small enough.
 */
#include "slice_grey_layout.h"

#include <cmath>
#include <cstdlib>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcdatset.h>

namespace {
bool wholeNumber(double v, int32_t& out)
{
    // The negated comparison also refuses NaN. 2.5 fails the floor test, and anything from 2^30
    // (1073741824) up fails the bound.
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
    // Neither tag present: the slope and intercept already in m stay as they are.
    if (!hasSlope && !hasIntercept) return true;
    // A data set with only one of the two is refused.
    if (!hasSlope || !hasIntercept) return false;
    if (!wholeNumber(slope, m.slope) || !wholeNumber(intercept, m.intercept) || m.slope == 0) return false;
    // A stored sample is at most 65536 in size, so this keeps |slope| x 65536 + |intercept| below
    // 2^31. Slope 1 with intercept -1024 passes; slope 40000 gives about 2.6e9 and does not.
    return std::abs(int64_t(m.slope)) * 65536 + std::abs(int64_t(m.intercept)) < (int64_t(1) << 31);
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

}  // namespace

bool isMonochrome(const OFString& colourModel)
{
    return colourModel == "MONOCHROME1" || colourModel == "MONOCHROME2";
}

bool directGreyLayout(DcmDataset& ds, SampleMapping& m, int& rows, int& cols)
{
    Uint16 samples = 0, allocated = 0, stored = 0, high = 0, representation = 0, height = 0, width = 0;
    OFString photometric;
    Sint32 frames = 1;
    if (!isUint16(ds, DCM_SamplesPerPixel, samples) || samples != 1) return false;
    if (ds.findAndGetOFString(DCM_PhotometricInterpretation, photometric).bad() || !isMonochrome(photometric)) return false;
    if (!isUint16(ds, DCM_BitsAllocated, allocated) || allocated != 16) return false;
    if (!isUint16(ds, DCM_BitsStored, stored) || stored < 1 || stored > 16) return false;
    // The high bit must be the top stored bit, which puts the stored bits at the bottom of the
    // word: 12 stored bits need high bit 11.
    if (!isUint16(ds, DCM_HighBit, high) || high != stored - 1) return false;
    if (!isUint16(ds, DCM_PixelRepresentation, representation) || representation > 1) return false;
    if (!isUint16(ds, DCM_Rows, height) || height == 0 || !isUint16(ds, DCM_Columns, width) || width == 0) return false;
    // A missing frame count counts as one frame.
    if (ds.tagExists(DCM_NumberOfFrames) && (ds.findAndGetSint32(DCM_NumberOfFrames, frames).bad() || frames != 1))
        return false;
    // A LUT, or a rescale DicomImage may take from the shared functional groups.
    if (ds.tagExists(DCM_ModalityLUTSequence) || ds.tagExists(DCM_SharedFunctionalGroupsSequence) ||
        isXRayAngiography(ds))
        return false;
    // The outputs are written before the rescale check, so they may already be filled when the
    // result is false.
    rows = height;
    cols = width;
    m.bitsStored = stored;
    m.isSigned = representation == 1;
    return wholeRescale(ds, m);
}

