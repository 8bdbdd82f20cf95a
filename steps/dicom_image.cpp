// The pixel pass: one slice as 16-bit samples, modality value + 32768.
#include <cstdint>
#include <iostream>
#include <memory>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/dcmimgle/dipixel.h>

#include "dicom_reader.h"
#include "record_keys.h"

namespace {
// Passed to loadFile as the longest value read at once, so large values such as pixel data are not
// read with the header.
constexpr Uint32 kMaxReadLength = 4096;

struct DescriptiveTag {
    DcmTagKey tag;
    const char* key;
};

// Each tag found is stored as a string under its key; an absent tag leaves its key unset.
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
    // A file DCMTK cannot load adds no strings; readImage still goes on to decode it.
    if (!file.loadFile(path.c_str(), EXS_Unknown, EGL_noChange, kMaxReadLength, ERM_autoDetect).good()) return;
    DcmDataset* dataset = file.getDataset();
    OFString value;
    for (const DescriptiveTag& d : kDescriptiveTags)
        if (dataset->findAndGetOFStringArray(d.tag, value, false).good()) setKey(image, d.key, std::string(value.c_str()));
}

// The value goes through uint32_t so signed samples wrap: int16 -1000 gives 31768, and uint16
// 65535 gives 98303, kept as 32767.
template <class T> void shiftSamples(const void* from, uint16_t* to, size_t n)
{
    const T* in = static_cast<const T*>(from);
    for (size_t k = 0; k < n; ++k) to[k] = static_cast<uint16_t>(static_cast<uint32_t>(in[k]) + 32768u);
}

// Modality values (after rescale) + 32768, kept modulo 65536.
bool shiftedSamples(const DiPixel& pixels, uint16_t* out, size_t n)
{
    // A slice with fewer samples than w*h, or no sample data, is not copied.
    if (pixels.getCount() < n || !pixels.getData()) return false;
    const void* data = pixels.getData();
    switch (pixels.getRepresentation()) {
    case EPR_Uint8: shiftSamples<uint8_t>(data, out, n); return true;
    case EPR_Sint8: shiftSamples<int8_t>(data, out, n); return true;
    case EPR_Uint16: shiftSamples<uint16_t>(data, out, n); return true;
    case EPR_Sint16: shiftSamples<int16_t>(data, out, n); return true;
    case EPR_Uint32: shiftSamples<uint32_t>(data, out, n); return true;
    case EPR_Sint32: shiftSamples<int32_t>(data, out, n); return true;
    }
    // A representation not listed is refused.
    return false;
}

bool undecodable(const varRef& image)
{
    std::cout << "image->getStatus() != EIS_Normal\n";
    // The record's entries are cleared before false is returned.
    image.rNs().clear();
    return false;
}
}  // namespace

bool DicomReader1::readImage(varRef& image, bool first)
{
    const std::string path = image["fullpath"].rString();
    if (first) addDescriptiveStrings(path, image);

    const auto decoded = std::make_unique<DicomImage>(path.c_str(), 0UL, 0UL, 0UL);
    if (decoded->getStatus() != EIS_Normal) return undecodable(image);

    double vmin = 0, vmax = 0;
    decoded->getMinMaxValues(vmin, vmax, 1);

    const int w = image["imageW"].rInt();
    const int h = image["imageH"].rInt();
    // Intermediate data holds the samples after the modality transform, which shiftedSamples
    // reads.
    const DiPixel* pixels = decoded->getInterData();
    // The decoder must agree with the header about the size of the slice.
    if (!pixels || w <= 0 || h <= 0 || decoded->getWidth() != static_cast<unsigned long>(w) ||
        decoded->getHeight() != static_cast<unsigned long>(h))
        return undecodable(image);

    image.add("data", cArray());
    cArray& data = image["data"].rCa();
    data.create(tUshort, w, h, 1);
    // The sample count is multiplied in size_t so w*h cannot overflow int; a failed create leaves
    // data.data null.
    if (!data.data || !shiftedSamples(*pixels, data.ptr<uint16_t>(), static_cast<size_t>(w) * h))
        return undecodable(image);
    // vmin and vmax are added only once the samples were copied.
    image.add("vmin", vmin);
    image.add("vmax", vmax);
    return true;
}
