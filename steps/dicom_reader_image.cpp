// The pixel pass: one slice record gets its samples and, when first, the descriptive strings.
#include <iostream>
#include <memory>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "bounded_file_format.h"
#include "dicom_reader.h"
#include "dicom_value_limits.h"
#include "record_keys.h"
#include "slice_decoder.h"

namespace {

struct DescriptiveTag {
    DcmTagKey tag;
    const char* key;
    unsigned values;  // the most taken
};

// Image types name a few properties each.
constexpr unsigned kImageTypeValues = 16;

const DescriptiveTag kDescriptiveTags[] = {
    {DCM_Modality, "Modality", 1},
    {DCM_ManufacturerModelName, "ManufacturersModelName", 1},
    {DCM_Manufacturer, "Manufacturer", 1},
    {DCM_ImageType, "ImageType", kImageTypeValues},
    {DCM_StudyDate, "StudyDate", 1},
    {DCM_StationName, "StationName", 1},
    {DCM_StudyDescription, "StudyDescription", 1},
    {DcmTagKey(0x6000, 0x0100), "OverlayBitsAllocated", 1},
    {DCM_SliceThickness, "SliceThickness", 1},
    {DCM_ReconstructionDiameter, "ReconstructionDiameter", 1},
    {DCM_TableHeight, "TableHeight", 1},
};

// A string longer than its attribute may be is left out, unread: the slice
// reads without it.
void addDescriptiveStrings(const std::string& path, const varRef& image)
{
    BoundedFileFormat file;
    if (!loadSliceHeader(path, file)) return;
    DcmDataset* dataset = file.getDataset();
    OFString value;
    for (const DescriptiveTag& d : kDescriptiveTags) {
        DcmElement* element = nullptr;
        if (dataset->findAndGetElement(d.tag, element, false).bad() ||
            element->getLengthField() > mostValueBytes(d.tag, d.values) || element->getOFStringArray(value).bad())
            continue;
        setKey(image, d.key, std::string(value.c_str()));
    }
}

bool undecodable(const varRef& image)
{
    std::cout << "image->getStatus() != EIS_Normal\n";
    image.rNs().clear();
    return false;
}
}  // namespace

bool DicomReader1::readImage(varRef& image, bool first)
{
    return readImage(image, first, nullptr);
}

bool DicomReader1::readImage(varRef& image, bool first, std::unique_ptr<DecodedSlice> decoded)
{
    const std::string path = image["fullpath"].rString();
    if (first) addDescriptiveStrings(path, image);
    if (!decoded) decoded = decodeSlice(path);
    if (!decoded->ok) return undecodable(image);

    // The decoder must agree with the header about the size of the slice.
    const int w = image["imageW"].rInt();
    const int h = image["imageH"].rInt();
    if (w != decoded->width || h != decoded->height) return undecodable(image);

    image.add("data", cArray());
    takeSamples(image["data"].rCa(), decoded->data);
    image.add("vmin", decoded->vmin);
    image.add("vmax", decoded->vmax);
    return true;
}
