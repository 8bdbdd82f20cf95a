/*
 * Looks up a fixed list of header attributes in a DCMTK data set and pairs each one found with its
 * record key and its text, in the table's order.
 */
#include "descriptive_strings.h"

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>

namespace {

struct DescriptiveTag {
    DcmTagKey tag;
    const char* key;
};

// The result keeps this order. An attribute the header lacks is skipped rather than given an empty
// value. The overlay entry names group 0x6000 alone, so only that group is looked up.
const DescriptiveTag kDescriptiveTags[] = {
    {DCM_Modality, "Modality"},
    {DCM_ManufacturerModelName, "ManufacturersModelName"},
    {DCM_Manufacturer, "Manufacturer"},
    {DCM_ImageType, "ImageType"},
    {DCM_StudyDate, "StudyDate"},
    {DCM_StationName, "StationName"},
    {DCM_StudyDescription, "StudyDescription"},
    {DcmTagKey(0x6000, 0x0100), "OverlayBitsAllocated"},
    {DCM_SliceThickness, "SliceThickness"},
    {DCM_ReconstructionDiameter, "ReconstructionDiameter"},
    {DCM_TableHeight, "TableHeight"},
};

}  // namespace

DescriptiveStrings descriptiveStrings(DcmDataset& header)
{
    DescriptiveStrings strings;
    OFString value;
    for (const DescriptiveTag& d : kDescriptiveTags)
        if (header.findAndGetOFStringArray(d.tag, value, false).good()) strings.emplace_back(d.key, value.c_str());
    return strings;
}

