#include "dicom_legal_files.h"

#include <cstdint>
#include <stdexcept>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "dicom_fixtures.h"
#include "dicom_form_faults.h"
#include "dicom_seed_series.h"
#include "dicom_structure_files.h"
#include "dicom_unusual.h"
#include "file_bytes.h"

namespace dicomfx {
namespace {
std::string implicitElement(uint16_t group, uint16_t element, const std::string& value)
{
    return le16Bytes(group) + le16Bytes(element) + le32Bytes(uint32_t(value.size())) + value;
}
std::string item(const std::string& elements)
{
    return std::string("\xFE\xFF\x00\xE0\xFF\xFF\xFF\xFF", 8) + elements + std::string("\xFE\xFF\x0D\xE0\0\0\0\0", 8);
}
const std::string kSequenceEnd("\xFE\xFF\xDD\xE0\0\0\0\0", 8);

// A UN of undefined length in an explicit VR little endian file: a sequence
// whose items are in implicit VR little endian.
std::string unknownSequence(uint16_t group, uint16_t element, const std::string& items)
{
    return le16Bytes(group) + le16Bytes(element) + "UN" + std::string(2, '\0') + le32Bytes(0xFFFFFFFFu) + items + kSequenceEnd;
}

// The phantom's slice, its rescale left out where asked, with `element` put in
// front of its pixel data.
void writeWithUnknownSequence(const std::string& path, bool rescale, const std::string& element)
{
    auto file = phantomSlice(Phantom(), 1);
    if (!rescale) {
        delete file->getDataset()->remove(DCM_RescaleSlope);
        delete file->getDataset()->remove(DCM_RescaleIntercept);
        delete file->getDataset()->remove(DCM_RescaleType);
    }
    if (file->saveFile(path.c_str(), EXS_LittleEndianExplicit).bad()) throw std::runtime_error("cannot save " + path);
    std::string b = readFile(path);
    b.insert(pixelDataAt(b), element);
    writeFile(path, b);
}

// A Modality LUT of 4096 entries (stored value v to 2v + 7) in a Modality LUT
// Sequence written as UN.
void writeModalityLutAsUnknown(const std::string& path)
{
    const std::string descriptor = le16Bytes(4096) + le16Bytes(0) + le16Bytes(16);
    std::string data;
    for (int v = 0; v < 4096; ++v) data += le16Bytes(uint16_t(2 * v + 7));
    writeWithUnknownSequence(path, true,
                             unknownSequence(0x0028, 0x3000,
                                             item(implicitElement(0x0028, 0x3002, descriptor) +
                                                  implicitElement(0x0028, 0x3006, data))));
}

// The rescale (slope 2, intercept -1024) in the shared functional groups'
// pixel value transformation, the groups written as UN, and none in the data
// set: DicomImage takes it from there.
void writeSharedRescaleAsUnknown(const std::string& path)
{
    const std::string transformation =
        le16Bytes(0x0028) + le16Bytes(0x9145) + le32Bytes(0xFFFFFFFFu) +
        item(implicitElement(0x0028, 0x1052, "-1024 ") + implicitElement(0x0028, 0x1053, "2 ")) + kSequenceEnd;
    writeWithUnknownSequence(path, false, unknownSequence(0x5200, 0x9229, item(transformation)));
}
}  // namespace

std::vector<LegalFile> legalFiles()
{
    std::vector<LegalFile> files;
    for (const SeedSeries& s : seedSeries())
        files.push_back({std::string("phantom: ") + s.name,
                         [p = s.phantom](const std::string& path) { saveSlice(*phantomSlice(p, 1), path, p.codec); }});
    files.push_back({"phantom: implicit VR", [](const std::string& path) {
                         phantomSlice(Phantom(), 1)->saveFile(path.c_str(), EXS_LittleEndianImplicit);
                     }});
    files.push_back({"phantom: deflated", [](const std::string& path) { writeDeflatedSlice(path, Phantom(), 1); }});
    for (const UnusualFile& u : unusualFiles())
        if (!u.large) files.push_back({"unusual: " + u.name, u.write, u.oneFragment});
    for (const FormFault& f : formFaults())
        files.push_back({"form: " + f.name, f.write, f.dcmtkDecodes ? nullptr : f.writeClean});
    files.push_back({"Modality LUT Sequence written as UN", writeModalityLutAsUnknown});
    files.push_back({"shared functional groups written as UN", writeSharedRescaleAsUnknown});
    return files;
}

}  // namespace dicomfx
