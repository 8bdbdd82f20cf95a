/*
 * Reads the pixel module into a FrameShape and tests the first frame's encoded bytes against it.
 * findModuleElements gathers the six elements in a single pass over the data set's top level, and
 * readFrameShape turns them into a shape. soundUncompressed and soundCompressedFrame then test
 * that shape. The first compares it with the whole stored length. The second applies the codec's
 * byte bound, then checks RLE's header and segments or hands JPEG to soundJpegFrame.
 */
#include "sound_pixel_data.h"

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>

#include "rle_frame_header.h"
#include "sound_jpeg_frame.h"

namespace {
// One walk over the data set's elements, in place of a search per tag.
struct ModuleElements {
    DcmElement* samples = nullptr;
    DcmElement* photometric = nullptr;
    DcmElement* rows = nullptr;
    DcmElement* cols = nullptr;
    DcmElement* allocated = nullptr;
    DcmElement* frames = nullptr;
};

ModuleElements findModuleElements(DcmDataset& ds)
{
    ModuleElements e;
    for (DcmObject* obj = ds.nextInContainer(nullptr); obj; obj = ds.nextInContainer(obj)) {
        const DcmTagKey key = obj->getTag();
        // A tag that appears twice keeps its later element. Any other tag gets no slot.
        DcmElement** slot = key == DCM_SamplesPerPixel            ? &e.samples
                            : key == DCM_PhotometricInterpretation ? &e.photometric
                            : key == DCM_Rows                      ? &e.rows
                            : key == DCM_Columns                   ? &e.cols
                            : key == DCM_BitsAllocated             ? &e.allocated
                            : key == DCM_NumberOfFrames            ? &e.frames
                                                                   : nullptr;
        // The cast gives null for an object that is not an element, and readUint16 and monochrome
        // treat null as missing.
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
    // A count that is present but not 1 or 3 is refused, whatever the photometric model says.
    return readUint16(e.samples, samples) && (samples == 1 || samples == 3);
}
}  // namespace

bool readFrameShape(DcmDataset& header, FrameShape& f)
{
    const ModuleElements e = findModuleElements(header);
    Uint16 samples = 0, rows = 0, cols = 0, allocated = 0;
    if (!samplesPerPixel(e, samples) || !readUint16(e.rows, rows) || !readUint16(e.cols, cols)) return false;
    if (!readUint16(e.allocated, allocated) || rows == 0 || cols == 0 || allocated == 0 || allocated > 32) return false;
    // DCMTK reads a missing, unreadable or non-positive count as one frame.
    Sint32 count = 1;
    // A count of 0 or -5 reads as 1 frame, and 10 reads as 10.
    f.frames = e.frames && e.frames->getSint32(count).good() && count > 1 ? uint64_t(count) : 1;
    f.rows = rows;
    f.cols = cols;
    f.samples = samples;
    f.allocated = allocated;
    // Only one frame is bounded. For example, 8192 x 8192 x 1 = 2^26 passes, while 8192 x 8192 x 3
    // is refused.
    return f.values() <= kMaxFrameSamples;
}

bool soundUncompressed(const FrameShape& shape, uint64_t length)
{
    return encodedCanHoldFrame(PixelCodec::Uncompressed, shape, length);
}

bool soundCompressedFrame(E_TransferSyntax syntax, const FrameShape& shape, uint64_t items, const FirstFrame& first,
                          const ForwardBytes::More& more, uint64_t& decoderItems)
{
    const PixelCodec codec = pixelCodec(syntax);
    if (codec == PixelCodec::None || codec == PixelCodec::Uncompressed || first.fragments.empty()) return false;
    // The byte bound runs before any frame header is parsed.
    if (!encodedCanHoldFrame(codec, shape, first.encoded)) return false;
    if (codec == PixelCodec::Rle) {
        // One fragment per frame, as the format has it.
        if (items != shape.frames + 1 || first.fragments.size() != 1) return false;
        const ByteSpan f = first.fragments.front();
        // There is one segment per byte of each sample. For example, 3 samples of 16 bits give 3 x
        // 2 = 6 segments, and 3 samples of 32 bits give 12, within the header's 15.
        const int segments = static_cast<int>(shape.samples * shape.sampleBytes());
        decoderItems = 1;
        // Each segment must decode to rows x cols bytes, one byte for every pixel of its stripe.
        return soundRleFrameHeader(f.data, f.size, segments) &&
               rleSegmentsFillStripes(f.data, f.size, segments, shape.rows * shape.cols);
    }
    return soundJpegFrame(first, more, syntax, shape, decoderItems);
}
