/*
 * Gives the largest byte length the values of an attribute the read takes may have. mostValueBytes
 * derives it from the dictionary VR and a count of values. readAttributeLimit builds, once, a
 * table from kReadAttributes sorted by 32-bit tag, and looks a group and element up by binary
 * search.
 */
#include "dicom_value_limits.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dctag.h>
#include <dcmtk/dcmdata/dcvr.h>

namespace {
struct ReadAttribute {
    DcmTagKey tag;
    unsigned values;
};

// The count is how many values the read takes; kAnyValues leaves the attribute unbounded.
const ReadAttribute kReadAttributes[] = {
    {DCM_SOPClassUID, 1},
    {DCM_Modality, 1},
    {DCM_FrameTime, 1},
    {DCM_NominalScannedPixelSpacing, 2},
    {DCM_ImagerPixelSpacing, 2},
    {DCM_SeriesNumber, 1},
    {DCM_AcquisitionNumber, 1},
    {DCM_InstanceNumber, 1},
    {DCM_ImagePositionPatient, 3},
    {DCM_ImageOrientationPatient, 6},
    {DCM_SamplesPerPixel, 1},
    {DCM_PhotometricInterpretation, 1},
    {DCM_PlanarConfiguration, 1},
    {DCM_NumberOfFrames, 1},
    {DCM_Rows, 1},
    {DCM_Columns, 1},
    {DCM_PixelSpacing, 2},
    {DCM_PixelAspectRatio, 2},
    {DCM_BitsAllocated, 1},
    {DCM_BitsStored, 1},
    {DCM_HighBit, 1},
    {DCM_PixelRepresentation, 1},
    {DCM_SmallestImagePixelValue, 1},
    {DCM_LargestImagePixelValue, 1},
    {DCM_PixelPaddingValue, 1},
    {DCM_PixelPaddingRangeLimit, 1},
    {DCM_WindowCenter, kAnyValues},
    {DCM_WindowWidth, kAnyValues},
    {DCM_RescaleIntercept, 1},
    {DCM_RescaleSlope, 1},
    {DCM_RescaleType, 1},
    {DCM_WindowCenterWidthExplanation, kAnyValues},
    {DCM_VOILUTFunction, 1},
    {DCM_RepresentativeFrameNumber, 1},
    {DCM_PresentationLUTShape, 1},
};
}  // namespace

uint64_t mostValueBytes(const DcmTagKey& tag, unsigned values)
{
    // Returning first also keeps `values - 1` below from wrapping when values is 0.
    if (values == kAnyValues) return std::numeric_limits<uint64_t>::max();
    const DcmVR vr = DcmTag(tag).getVR();
    // For a string VR of 16 bytes per value and 3 values: 16*3 plus 2 separators is 50, already
    // even; 49 would become 50.
    const uint64_t each = uint64_t(vr.getMaxValueLength()) * (vr.isLengthInChar() ? 4 : 1);
    const uint64_t bytes = each * values + (vr.isaString() ? values - 1 : 0);
    return bytes + bytes % 2;  // padded to an even length
}

bool readAttributeLimit(uint16_t group, uint16_t element, uint64_t& mostBytes)
{
    struct Limit {
        uint32_t tag;
        uint64_t mostBytes;
    };
    // Built on first call; the static's initialisation runs only once.
    static const std::vector<Limit> sorted = [] {
        std::vector<Limit> v;
        for (const ReadAttribute& a : kReadAttributes)
            v.push_back({uint32_t(a.tag.getGroup()) << 16 | a.tag.getElement(), mostValueBytes(a.tag, a.values)});
        std::sort(v.begin(), v.end(), [](const Limit& a, const Limit& b) { return a.tag < b.tag; });
        return v;
    }();
    // Group in the high half, element in the low, so numeric order is tag order.
    const uint32_t tag = uint32_t(group) << 16 | element;
    const auto found =
        std::lower_bound(sorted.begin(), sorted.end(), tag, [](const Limit& a, uint32_t t) { return a.tag < t; });
    // An attribute not in the table returns false with mostBytes untouched.
    if (found == sorted.end() || found->tag != tag) return false;
    mostBytes = found->mostBytes;
    return true;
}
