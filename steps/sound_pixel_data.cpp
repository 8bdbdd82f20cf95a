#include "sound_pixel_data.h"

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include "first_frame_fragments.h"
#include "pixel_codec.h"
#include "pixel_fragments.h"
#include "pixel_items.h"
#include "rle_frame_header.h"
#include "sound_jpeg_frame.h"

namespace {
// One walk over the top-level elements, in place of a search per tag: the
// elements wanted are few, but a search walks the list each time.
struct ModuleElements {
    DcmElement* samples = nullptr;
    DcmElement* photometric = nullptr;
    DcmElement* rows = nullptr;
    DcmElement* cols = nullptr;
    DcmElement* allocated = nullptr;
    DcmElement* frames = nullptr;
    DcmElement* pixels = nullptr;
};

ModuleElements findModuleElements(DcmDataset& ds)
{
    ModuleElements e;
    for (DcmObject* obj = ds.nextInContainer(nullptr); obj; obj = ds.nextInContainer(obj)) {
        const DcmTagKey key = obj->getTag();
        DcmElement** slot = key == DCM_SamplesPerPixel            ? &e.samples
                            : key == DCM_PhotometricInterpretation ? &e.photometric
                            : key == DCM_Rows                      ? &e.rows
                            : key == DCM_Columns                   ? &e.cols
                            : key == DCM_BitsAllocated             ? &e.allocated
                            : key == DCM_NumberOfFrames            ? &e.frames
                            : key == DCM_PixelData                 ? &e.pixels
                                                                   : nullptr;
        if (slot) *slot = dynamic_cast<DcmElement*>(obj);
    }
    return e;
}

bool readUint16(DcmElement* e, Uint16& value) { return e && e->getUint16(value).good(); }

bool monochrome(DcmElement* photometric)
{
    OFString model;
    return photometric && photometric->getOFString(model, 0).good() &&
           (model == "MONOCHROME1" || model == "MONOCHROME2");
}

// A missing sample count is one for a grey image, as DCMTK assumes.
bool samplesPerPixel(const ModuleElements& e, Uint16& samples)
{
    if (!e.samples) {
        samples = 1;
        return monochrome(e.photometric);
    }
    return readUint16(e.samples, samples) && (samples == 1 || samples == 3);
}

// The first frame's shape and the number of frames; false when the header
// describes no such image.
bool readFrameShape(const ModuleElements& e, FrameShape& f)
{
    Uint16 samples = 0, rows = 0, cols = 0, allocated = 0;
    if (!samplesPerPixel(e, samples) || !readUint16(e.rows, rows) || !readUint16(e.cols, cols)) return false;
    if (!readUint16(e.allocated, allocated) || rows == 0 || cols == 0 || allocated == 0 || allocated > 32) return false;
    // DCMTK reads a missing, unreadable or non-positive count as one frame.
    Sint32 count = 1;
    f.frames = e.frames && e.frames->getSint32(count).good() && count > 1 ? uint64_t(count) : 1;
    f.rows = rows;
    f.cols = cols;
    f.samples = samples;
    f.allocated = allocated;
    return true;
}

// DicomImage unpacks the whole value of packed bits, every frame and any
// padding, as many samples as its bits hold.
bool unpacksWithinLimit(const FrameShape& f, uint64_t length)
{
    return f.allocated % 8 == 0 || (length * 8 + f.allocated - 1) / f.allocated <= kMaxFrameSamples;
}

// The first frame of a compressed stream: its framing, and its size against
// what its bytes can hold.
bool soundFirstFrame(PixelItems& fragments, E_TransferSyntax syntax, const FrameShape& shape,
                     unsigned long& decoderItems)
{
    const PixelCodec codec = pixelCodec(syntax);
    if (codec == PixelCodec::None) return false;
    FirstFrame first;
    if (codec == PixelCodec::Rle) {
        // One fragment per frame, as the format has it.
        if (fragments.count() != shape.frames + 1 || !firstFrameFragments(fragments, shape.frames, false, first))
            return false;
        const ByteSpan f = first.fragments.front();
        const int segments = static_cast<int>(shape.samples * shape.sampleBytes());
        decoderItems = 1;
        return encodedCanHoldFrame(codec, shape, first.encoded) && soundRleFrameHeader(f.data, f.size, segments) &&
               rleSegmentsFillStripes(f.data, f.size, segments, shape.rows * shape.cols);
    }
    return firstFrameFragments(fragments, shape.frames, codec == PixelCodec::JpegLs, first) &&
           encodedCanHoldFrame(codec, shape, first.encoded) &&
           soundJpegFrame(fragments, first, syntax, shape, decoderItems);
}
}  // namespace

bool soundPixelData(DcmDataset& ds)
{
    FirstFrameInput input;
    return soundPixelData(ds, input);
}

bool soundPixelData(DcmDataset& ds, FirstFrameInput& input)
{
    const ModuleElements elements = findModuleElements(ds);
    FrameShape shape;
    if (!readFrameShape(elements, shape) || shape.values() > kMaxFrameSamples) return false;
    auto* pixels = dynamic_cast<DcmPixelData*>(elements.pixels);
    if (!pixels) return false;

    const OriginalPixels original = originalPixels(*pixels);
    if (!DcmXfer(original.syntax).isEncapsulated()) {
        // The value holds every frame it declares (it may be longer: padding).
        const uint64_t length = pixels->getLengthField();
        input = FirstFrameInput{};
        return encodedCanHoldFrame(PixelCodec::Uncompressed, shape, length) && unpacksWithinLimit(shape, length);
    }
    if (!original.fragments) return false;
    PixelItems items(*original.fragments);
    input = FirstFrameInput{original.fragments, 0, shape.frames};
    return soundFirstFrame(items, original.syntax, shape, input.items);
}
