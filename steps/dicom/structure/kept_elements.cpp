/*
 * Lists in one constant table the elements the read keeps, each with the level it is looked for
 * at, and finds an entry by binary search. A sequence entry names the level of its first item's
 * elements, so DataSet 0x52009229 leads to SharedGroups, whose 0x00289145 leads to
 * ValueTransformation, where the rescale tags appear again; one tag may therefore stand at several
 * levels. Only the LUTData entry sets its own byte limit and refuses a longer value; the others
 * keep kMostKeptValueBytes.
 */
#include "kept_elements.h"

#include <algorithm>
#include <iterator>

namespace {
using L = KeptLevel;

// Sorted by level, then tag.
constexpr WantedElement kWanted[] = {
    {L::DataSet, 0x00080008},  // ImageType
    {L::DataSet, 0x00080016},  // SOPClassUID
    {L::DataSet, 0x00080020},  // StudyDate
    {L::DataSet, 0x00080060},  // Modality
    {L::DataSet, 0x00080070},  // Manufacturer
    {L::DataSet, 0x00081010},  // StationName
    {L::DataSet, 0x00081030},  // StudyDescription
    {L::DataSet, 0x00081090},  // ManufacturerModelName
    {L::DataSet, 0x00180050},  // SliceThickness
    {L::DataSet, 0x00181063},  // FrameTime
    {L::DataSet, 0x00181100},  // ReconstructionDiameter
    {L::DataSet, 0x00181130},  // TableHeight
    {L::DataSet, 0x00181164},  // ImagerPixelSpacing
    {L::DataSet, 0x00182010},  // NominalScannedPixelSpacing
    {L::DataSet, 0x00200011},  // SeriesNumber
    {L::DataSet, 0x00200012},  // AcquisitionNumber
    {L::DataSet, 0x00200013},  // InstanceNumber
    {L::DataSet, 0x00200032},  // ImagePositionPatient
    {L::DataSet, 0x00200037},  // ImageOrientationPatient
    {L::DataSet, 0x00280002},  // SamplesPerPixel
    {L::DataSet, 0x00280004},  // PhotometricInterpretation
    {L::DataSet, 0x00280006},  // PlanarConfiguration
    {L::DataSet, 0x00280008},  // NumberOfFrames
    {L::DataSet, 0x00280010},  // Rows
    {L::DataSet, 0x00280011},  // Columns
    {L::DataSet, 0x00280030},  // PixelSpacing
    {L::DataSet, 0x00280034},  // PixelAspectRatio
    {L::DataSet, 0x00280100},  // BitsAllocated
    {L::DataSet, 0x00280101},  // BitsStored
    {L::DataSet, 0x00280102},  // HighBit
    {L::DataSet, 0x00280103},  // PixelRepresentation
    {L::DataSet, 0x00280106},  // SmallestImagePixelValue
    {L::DataSet, 0x00280107},  // LargestImagePixelValue
    {L::DataSet, 0x00280108},  // SmallestPixelValueInSeries
    {L::DataSet, 0x00280109},  // LargestPixelValueInSeries
    {L::DataSet, 0x00280120},  // PixelPaddingValue
    {L::DataSet, 0x00280121},  // PixelPaddingRangeLimit
    {L::DataSet, 0x00281050},  // WindowCenter
    {L::DataSet, 0x00281051},  // WindowWidth
    {L::DataSet, 0x00281052},  // RescaleIntercept
    {L::DataSet, 0x00281053},  // RescaleSlope
    {L::DataSet, 0x00281054},  // RescaleType
    {L::DataSet, 0x00281055},  // WindowCenterWidthExplanation
    {L::DataSet, 0x00281056},  // VOILUTFunction
    {L::DataSet, 0x00283000, L::ModalityLut},  // ModalityLUTSequence
    {L::DataSet, 0x00286010},  // RepresentativeFrameNumber
    {L::DataSet, 0x20500020},  // PresentationLUTShape
    {L::DataSet, 0x52009229, L::SharedGroups},  // SharedFunctionalGroupsSequence
    {L::DataSet, 0x60000100},  // OverlayBitsAllocated
    {L::ModalityLut, 0x00283002},  // LUTDescriptor
    {L::ModalityLut, 0x00283003},  // LUTExplanation
    {L::ModalityLut, 0x00283004},  // ModalityLUTType
    {L::ModalityLut, 0x00283006, L::None, kMostLutDataBytes, true},  // LUTData
    {L::SharedGroups, 0x00289145, L::ValueTransformation},  // PixelValueTransformationSequence
    {L::ValueTransformation, 0x00281052},  // RescaleIntercept
    {L::ValueTransformation, 0x00281053},  // RescaleSlope
    {L::ValueTransformation, 0x00281054},  // RescaleType
};

// Orders by level first and then by tag, the table's own key; it is false for an equal level and
// tag, which lets it serve both the sort check and lower_bound.
constexpr bool before(const WantedElement& a, KeptLevel level, uint32_t tag)
{
    return a.level != level ? a.level < level : a.tag < tag;
}

constexpr bool sortedOnce()
{
    // Each neighbouring pair must be strictly ascending, so a misplaced row or a repeated level
    // and tag fails compilation through the static_assert below.
    for (size_t k = 1; k < std::size(kWanted); ++k)
        if (!before(kWanted[k - 1], kWanted[k].level, kWanted[k].tag)) return false;
    return true;
}
static_assert(sortedOnce(), "the wanted elements are sorted by level and tag, each once");
}  // namespace

const WantedElement* wantedElement(KeptLevel level, uint32_t tag)
{
    // Finds the first entry not before the level and tag; e.g. ModalityLut 0x00283006 lands on
    // LUTData, while DataSet 0x00283006 lands on the DataSet entry 0x00286010 and so gives null.
    const auto* found = std::lower_bound(std::begin(kWanted), std::end(kWanted), tag,
                                         [level](const WantedElement& a, uint32_t t) { return before(a, level, t); });
    // A level after every row, such as None, or a tag above the last ValueTransformation row,
    // reaches the end and gives null.
    return found != std::end(kWanted) && found->level == level && found->tag == tag ? found : nullptr;
}
