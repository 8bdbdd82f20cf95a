// The general decoder: DicomImage, for every slice the direct decoder leaves.
#include <cstdint>
#include <memory>
#include <utility>

#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/dcmimgle/dipixel.h>

#include "bounded_file_format.h"
#include "dicom_codecs.h"
#include "slice_decoder.h"
#include "sound_pixel_data.h"

namespace {
template <class T> void shiftSamples(const void* from, uint16_t* to, size_t n)
{
    const T* in = static_cast<const T*>(from);
    // Widening to 32 bits before adding makes every type wrap the same way: int16 -1000 becomes
    // 31768, and uint16 65535 becomes 32767.
    for (size_t k = 0; k < n; ++k) to[k] = static_cast<uint16_t>(static_cast<uint32_t>(in[k]) + 32768u);
}

// Modality values (after rescale) + 32768, kept modulo 65536.
bool shiftedSamples(const DiPixel& pixels, uint16_t* out, size_t n)
{
    const void* data = pixels.getData();
    // Fails rather than reading fewer samples than the slice holds.
    if (pixels.getCount() < n || !data) return false;
    switch (pixels.getRepresentation()) {
    case EPR_Uint8: shiftSamples<uint8_t>(data, out, n); return true;
    case EPR_Sint8: shiftSamples<int8_t>(data, out, n); return true;
    case EPR_Uint16: shiftSamples<uint16_t>(data, out, n); return true;
    case EPR_Sint16: shiftSamples<int16_t>(data, out, n); return true;
    case EPR_Uint32: shiftSamples<uint32_t>(data, out, n); return true;
    case EPR_Sint32: shiftSamples<int32_t>(data, out, n); return true;
    }
    // Any other representation leaves the slice unfilled.
    return false;
}
}  // namespace

void takeSamples(cArray& to, cArray& from)
{
    // Swapping the shape and the buffer pointer hands over the samples without a copy; `from` is
    // left holding whatever `to` held.
    std::swap(to.width, from.width);
    std::swap(to.height, from.height);
    std::swap(to.depth, from.depth);
    std::swap(to.elemType, from.elemType);
    std::swap(to.data, from.data);
}

std::unique_ptr<DecodedSlice> decodeSliceWithDicomImage(const std::string& path)
{
    BoundedFileFormat file;
    // On this route only the pixel data check runs before DicomImage; the LUT bound and the
    // fragment join of readyForDecoders do not.
    if (!loadSliceHeader(path, file) || !soundPixelData(*file.getDataset())) return std::make_unique<DecodedSlice>();
    return decodeCheckedWithDicomImage(*file.getDataset());
}

std::unique_ptr<DecodedSlice> decodeCheckedWithDicomImage(DcmDataset& header)
{
    registerDicomDecoders();
    auto result = std::make_unique<DecodedSlice>();
    DecodedSlice& slice = *result;
    // The first frame alone, read or decompressed on its own.
    const auto image = std::make_unique<DicomImage>(&header, header.getOriginalXfer(),
                                                    CIF_UsePartialAccessToPixelData, 0UL, 1UL);
    // Colour pixels (when the colour module is loaded) are planes, not samples.
    if (image->getStatus() != EIS_Normal || !image->isMonochrome()) return result;

    // Mode 1 asks for the range of possible values rather than the values present.
    image->getMinMaxValues(slice.vmin, slice.vmax, 1);
    const DiPixel* pixels = image->getInterData();
    const unsigned long w = image->getWidth(), h = image->getHeight();
    // The 65535 limit keeps both sizes within int for the casts below, and keeps w x h from
    // overflowing.
    if (!pixels || w == 0 || h == 0 || w > 65535 || h > 65535) return result;
    slice.width = static_cast<int>(w);
    slice.height = static_cast<int>(h);
    slice.data.create(tUshort, slice.width, slice.height, 1);
    // ok is set only when the buffer exists and every sample has been shifted in.
    slice.ok = slice.data.data && shiftedSamples(*pixels, slice.data.ptr<uint16_t>(), size_t(w) * h);
    return result;
}
