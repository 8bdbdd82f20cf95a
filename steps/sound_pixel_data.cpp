#include "sound_pixel_data.h"

#include <algorithm>

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include "jpeg_frame_header.h"
#include "pixel_fragments.h"
#include "rle_frame_header.h"

namespace {
struct PixelModule {
    uint64_t samples = 0;
    uint64_t rows = 0;
    uint64_t cols = 0;
    uint64_t bytesPerSample = 0;
    uint64_t frames = 1;

    uint64_t decodedBytes() const { return rows * cols * samples * bytesPerSample * frames; }
};

// One walk over the top-level elements, in place of a search per tag: the
// elements wanted are few, but a search walks the list each time.
struct ModuleElements {
    DcmElement* samples = nullptr;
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
        DcmElement** slot = key == DCM_SamplesPerPixel ? &e.samples
                            : key == DCM_Rows          ? &e.rows
                            : key == DCM_Columns       ? &e.cols
                            : key == DCM_BitsAllocated ? &e.allocated
                            : key == DCM_NumberOfFrames ? &e.frames
                            : key == DCM_PixelData     ? &e.pixels
                                                       : nullptr;
        if (slot) *slot = dynamic_cast<DcmElement*>(obj);
    }
    return e;
}

bool readUint16(DcmElement* e, Uint16& value) { return e && e->getUint16(value).good(); }

bool readPixelModule(const ModuleElements& e, PixelModule& m)
{
    Uint16 samples = 0, rows = 0, cols = 0, allocated = 0;
    if (!readUint16(e.samples, samples) || (samples != 1 && samples != 3)) return false;
    if (!readUint16(e.rows, rows) || !readUint16(e.cols, cols)) return false;
    if (!readUint16(e.allocated, allocated)) return false;
    if (rows == 0 || cols == 0 || allocated == 0 || allocated > 32) return false;
    Sint32 frames = 1;
    if (e.frames && e.frames->getSint32(frames).good()) m.frames = uint64_t(std::max<Sint32>(frames, 1));
    m.samples = samples;
    m.rows = rows;
    m.cols = cols;
    m.bytesPerSample = (allocated + 7u) / 8u;
    return true;
}

// The decoded size against what the encoded data could hold (the absolute
// bound is checked first).
bool withinEncodedBound(uint64_t decoded, uint64_t encoded)
{
    return decoded <= kDecodedSlackBytes + kMaxDecodedPerEncodedByte * encoded;
}

bool fragmentBytes(DcmPixelSequence& fragments, unsigned long at, const uint8_t*& data, size_t& size)
{
    DcmPixelItem* item = nullptr;
    Uint8* bytes = nullptr;
    if (fragments.getItem(item, at).bad() || !item) return false;
    size = item->getLength();
    if (size == 0) return false;
    if (item->getUint8Array(bytes).bad() || !bytes) return false;
    data = bytes;
    return true;
}

bool isJpegLs(E_TransferSyntax t) { return t == EXS_JPEGLSLossless || t == EXS_JPEGLSLossy; }

// The fragments whose start the decoders parse: the first one of a single
// frame, or one per frame (RLE always has one per frame).
bool soundFraming(DcmPixelSequence& fragments, E_TransferSyntax t, const PixelModule& m)
{
    const DcmXfer xfer(t);
    const bool rle = t == EXS_RLELossless;
    const bool jpeg = xfer.getJPEGProcess8Bit() != 0 || isJpegLs(t);
    if (!rle && !jpeg) return true;
    const unsigned long count = fragments.card() - 1;
    if ((m.frames > 1 || rle) && count != m.frames) return false;
    for (unsigned long f = 1; f <= std::min<unsigned long>(count, static_cast<unsigned long>(m.frames)); ++f) {
        const uint8_t* data = nullptr;
        size_t size = 0;
        if (!fragmentBytes(fragments, f, data, size)) return false;
        JpegFrameHeader frame;
        const bool sound = rle ? soundRleFrameHeader(data, size, static_cast<int>(m.samples * m.bytesPerSample))
                               : readJpegFrameHeader(data, size, frame);
        if (!sound) return false;
    }
    return true;
}
}  // namespace

bool soundPixelData(DcmDataset& ds)
{
    const ModuleElements elements = findModuleElements(ds);
    PixelModule m;
    if (!readPixelModule(elements, m) || m.decodedBytes() > kMaxDecodedBytes) return false;
    auto* pixels = dynamic_cast<DcmPixelData*>(elements.pixels);
    if (!pixels) return false;

    const OriginalPixels original = originalPixels(*pixels);
    if (!DcmXfer(original.syntax).isEncapsulated()) return withinEncodedBound(m.decodedBytes(), pixels->getLengthField());
    DcmPixelSequence* fragments = original.fragments;
    if (!fragments || fragments->card() < 2) return false;
    uint64_t encoded = 0;
    for (unsigned long at = 1; at < fragments->card(); ++at) {
        DcmPixelItem* item = nullptr;
        if (fragments->getItem(item, at).bad() || !item) return false;
        encoded += item->getLength();
    }
    return withinEncodedBound(m.decodedBytes(), encoded) && soundFraming(*fragments, original.syntax, m);
}
