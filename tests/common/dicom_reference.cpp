/*
 * Reads a file back through DCMTK to give the tests something to compare against. It takes the
 * image pixel attributes from the data set, frame 0's modality values from DicomImage, and whether
 * the pixel data element on its own decodes frame 0. The DicomImage and decode paths call
 * registerCodecs first, so compressed files go through DCMTK's decoders.
 */
#include "dicom_reference.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmimgle/dcmimage.h>

#include "dicom_fixtures.h"
#include "dicom_reframe.h"

namespace dicomfx {
namespace {
template <class T>
std::vector<uint16_t> shifted(const void* data, size_t count)
{
    const T* values = static_cast<const T*>(data);
    std::vector<uint16_t> out(count);
    // Moves a value into the program's unsigned storage by adding 32768 and keeping 16 bits; e.g.
    // -1024 gives 31744, and a 32-bit 70000 wraps to 37232.
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<uint16_t>((static_cast<int64_t>(values[i]) + 32768) & 0xFFFF);
    return out;
}
}  // namespace

ImageHeader imageHeaderOf(const std::string& path)
{
    ImageHeader h;
    DcmFileFormat file;
    // A failed load is recorded, but the fields are still read from whatever data set the file
    // object holds.
    h.loaded = file.loadFile(path.c_str()).good();
    DcmDataset* ds = file.getDataset();
    Uint16 samples = 0;
    // Only Samples per Pixel records whether it was found; the conditions of the other finds are
    // ignored.
    h.hasSamplesPerPixel = ds->findAndGetUint16(DCM_SamplesPerPixel, samples).good();
    ds->findAndGetUint16(DCM_Rows, h.rows);
    ds->findAndGetUint16(DCM_Columns, h.cols);
    ds->findAndGetUint16(DCM_BitsAllocated, h.bitsAllocated);
    ds->findAndGetUint16(DCM_BitsStored, h.bitsStored);
    ds->findAndGetUint16(DCM_HighBit, h.highBit);
    ds->findAndGetLongInt(DCM_NumberOfFrames, h.frames);
    DcmElement* pixels = nullptr;
    if (ds->findAndGetElement(DCM_PixelData, pixels).good()) h.pixelBytes = pixels->getLength();
    return h;
}

std::vector<uint16_t> dcmtkFrame0(const std::string& path, bool partialAccess)
{
    registerCodecs();
    // The flags are 0 or partial access, the first frame is 0, and the frame count is 1.
    const DicomImage image(path.c_str(), partialAccess ? CIF_UsePartialAccessToPixelData : 0UL, 0UL, 1UL);
    if (image.getStatus() != EIS_Normal || !image.isMonochrome()) return {};
    // The intermediate data holds values after the modality transformation.
    const DiPixel* pixels = image.getInterData();
    const size_t count = size_t(image.getWidth()) * image.getHeight();
    // A missing buffer, or fewer values than width x height, counts as a failed decode.
    if (!pixels || !pixels->getData() || pixels->getCount() < count) return {};
    switch (pixels->getRepresentation()) {
    case EPR_Uint8: return shifted<Uint8>(pixels->getData(), count);
    case EPR_Sint8: return shifted<Sint8>(pixels->getData(), count);
    case EPR_Uint16: return shifted<Uint16>(pixels->getData(), count);
    case EPR_Sint16: return shifted<Sint16>(pixels->getData(), count);
    case EPR_Uint32: return shifted<Uint32>(pixels->getData(), count);
    case EPR_Sint32: return shifted<Sint32>(pixels->getData(), count);
    }
    // A representation outside the six handled above gives an empty result.
    return {};
}

bool dcmtkDecodesFrame0(const std::string& path)
{
    registerCodecs();
    DcmFileFormat file;
    if (file.loadFile(path.c_str()).bad()) return false;
    DcmDataset* ds = file.getDataset();
    DcmPixelData* pixels = pixelDataOf(*ds);
    Uint32 size = 0;
    if (!pixels || pixels->getUncompressedFrameSize(ds, size).bad() || size == 0) return false;
    // The buffer size is rounded up to even; e.g. 4097 bytes become 4098.
    std::vector<Uint8> frame(size + size % 2);
    Uint32 fragment = 0;
    OFString colourModel;
    return pixels->getUncompressedFrame(ds, 0, fragment, frame.data(), Uint32(frame.size()), colourModel).good();
}

bool dicomImageReads(const std::string& path)
{
    registerCodecs();
    return DicomImage(path.c_str(), 0UL, 0UL, 1UL).getStatus() == EIS_Normal;
}

}  // namespace dicomfx
