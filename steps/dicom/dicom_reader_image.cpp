// The pixel pass: one slice record gets its samples and, when first, the descriptive strings.
#include <iostream>
#include <memory>
#include <optional>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "dicom_reader.h"
#include "record_keys.h"
#include "slice_decoder.h"
#include "slice_file.h"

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

bool undecodable(const varRef& image)
{
    std::cout << "image->getStatus() != EIS_Normal\n";
    image.rNs().clear();
    return false;
}
}  // namespace

DescriptiveStrings descriptiveStrings(DcmDataset& header)
{
    DescriptiveStrings strings;
    OFString value;
    for (const DescriptiveTag& d : kDescriptiveTags)
        if (header.findAndGetOFStringArray(d.tag, value, false).good()) strings.emplace_back(d.key, value.c_str());
    return strings;
}

bool DicomReader1::readImage(varRef& image, bool first)
{
    return readImage(image, first, nullptr);
}

bool DicomReader1::readImage(varRef& image, bool first, std::unique_ptr<DecodedSlice> decoded)
{
    const std::string path = image["fullpath"].rString();
    const auto note = notes_.find(path);
    std::optional<DescriptiveStrings> strings;
    if (note != notes_.end()) strings = note->second.descriptive;
    // A file not seen by the header pass of this read is opened once for both.
    if (!decoded || (first && !strings)) {
        SliceFile file(path);
        std::string reason;
        if (first && !strings && file.readHeader(reason)) strings = descriptiveStrings(file.header());
        if (!decoded) decoded = decodeSlice(file, note != notes_.end() && note->second.source ? &*note->second.source : nullptr);
    }
    if (first && strings)
        for (const auto& [key, value] : *strings) setKey(image, key, value);
    if (!decoded->ok) {
        drop(path, decoded->failure, true);
        return undecodable(image);
    }

    // The decoder must agree with the header about the size of the slice.
    const int w = image["imageW"].rInt();
    const int h = image["imageH"].rInt();
    if (w != decoded->width || h != decoded->height) {
        drop(path,
             "its first frame is " + std::to_string(decoded->width) + " x " + std::to_string(decoded->height) +
                 ", its header says " + std::to_string(w) + " x " + std::to_string(h),
             true);
        return undecodable(image);
    }

    image.add("data", cArray());
    takeSamples(image["data"].rCa(), decoded->data);
    image.add("vmin", decoded->vmin);
    image.add("vmax", decoded->vmax);
    return true;
}

void DicomReader1::drop(const std::string& path, const std::string& reason, bool endsTheRead)
{
    DroppedFiles alone;
    DroppedFiles& files = dropped_ ? *dropped_ : alone;
    if (endsTheRead) {
        files.name(path, reason);
        return;
    }
    files.add(path, reason);
}
