// The general decoder: DicomImage, for every slice the direct decoder leaves.
#include <cstdint>
#include <memory>
#include <utility>

#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/dcmimgle/dipixel.h>

#include "dicom_codecs.h"
#include "slice_decoder.h"

namespace {
template <class T> void shiftSamples(const void* from, uint16_t* to, size_t n)
{
    const T* in = static_cast<const T*>(from);
    for (size_t k = 0; k < n; ++k) to[k] = static_cast<uint16_t>(static_cast<uint32_t>(in[k]) + 32768u);
}

// Modality values (after rescale) + 32768, kept modulo 65536.
bool shiftedSamples(const DiPixel& pixels, uint16_t* out, size_t n)
{
    const void* data = pixels.getData();
    if (pixels.getCount() < n || !data) return false;
    switch (pixels.getRepresentation()) {
    case EPR_Uint8: shiftSamples<uint8_t>(data, out, n); return true;
    case EPR_Sint8: shiftSamples<int8_t>(data, out, n); return true;
    case EPR_Uint16: shiftSamples<uint16_t>(data, out, n); return true;
    case EPR_Sint16: shiftSamples<int16_t>(data, out, n); return true;
    case EPR_Uint32: shiftSamples<uint32_t>(data, out, n); return true;
    case EPR_Sint32: shiftSamples<int32_t>(data, out, n); return true;
    }
    return false;
}

bool isOverlayGroup(Uint16 group) { return group >= 0x6000 && group <= 0x601E && group % 2 == 0; }

// DicomImage reads every overlay plane it finds in the data set: an embedded
// one by loading the whole pixel value (every frame), a separate one by
// loading its Overlay Data whole, and its label and description. The samples
// never include overlays, and nothing here shows them.
void removeOverlays(DcmDataset& ds)
{
    for (DcmObject* obj = ds.nextInContainer(nullptr); obj;) {
        DcmObject* next = ds.nextInContainer(obj);
        if (isOverlayGroup(obj->getGTag())) delete ds.remove(obj);
        obj = next;
    }
}
}  // namespace

void takeSamples(cArray& to, cArray& from)
{
    std::swap(to.width, from.width);
    std::swap(to.height, from.height);
    std::swap(to.depth, from.depth);
    std::swap(to.elemType, from.elemType);
    std::swap(to.data, from.data);
}

std::unique_ptr<DecodedSlice> decodeCheckedWithDicomImage(DcmDataset& header)
{
    registerDicomDecoders();
    auto result = std::make_unique<DecodedSlice>();
    DecodedSlice& slice = *result;
    removeOverlays(header);
    // The first frame alone, and no overlay in its unused bits.
    std::unique_ptr<DicomImage> image;
    try {
        image = std::make_unique<DicomImage>(&header, header.getOriginalXfer(),
                                             CIF_UsePartialAccessToPixelData | CIF_NeverAccessEmbeddedOverlays, 0UL, 1UL);
    } catch (...) {
        return result;
    }
    // Colour pixels (when the colour module is loaded) are planes, not samples.
    if (image->getStatus() != EIS_Normal || !image->isMonochrome()) return result;

    image->getMinMaxValues(slice.vmin, slice.vmax, 1);
    const DiPixel* pixels = image->getInterData();
    const unsigned long w = image->getWidth(), h = image->getHeight();
    if (!pixels || w == 0 || h == 0 || w > 65535 || h > 65535) return result;
    slice.width = static_cast<int>(w);
    slice.height = static_cast<int>(h);
    slice.data.create(tUshort, slice.width, slice.height, 1);
    slice.ok = slice.data.data && shiftedSamples(*pixels, slice.data.ptr<uint16_t>(), size_t(w) * h);
    return result;
}
