// The pixel pass: one slice record gets its samples and, when first, the descriptive strings.
#include <iostream>
#include <memory>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "dicom_reader.h"
#include "record_keys.h"
#include "slice_decoder.h"

namespace {

struct DescriptiveTag {
    DcmTagKey tag;
    const char* key;
};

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

void addDescriptiveStrings(const std::string& path, const varRef& image)
{
    DcmFileFormat file;
    if (!loadSliceHeader(path, file)) return;
    DcmDataset* dataset = file.getDataset();
    OFString value;
    for (const DescriptiveTag& d : kDescriptiveTags)
        if (dataset->findAndGetOFStringArray(d.tag, value, false).good()) setKey(image, d.key, std::string(value.c_str()));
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
