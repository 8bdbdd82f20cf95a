/*
 * Builds DICOM test files whose encoding or layout is unusual, and pairs each one with a writer
 * and the frame a reader should decode from it. Most writers start from a phantom slice that DCMTK
 * encodes, then change the encoded stream: they insert segments, fill bytes or presets, split it
 * into fragments, rename its frame header or relabel its transfer syntax, and save it through
 * saveFrames. unusualFiles collects these as UnusualFile records holding a name, a writer, two
 * flags, the expected frame, and sometimes a writer of the same stream in one fragment.
 * referenceFrame0 uses that writer to get DCMTK's decoding. forEachSmallUnusualFile writes each
 * record not marked large and passes it to a callback.
 */
#include "dicom_unusual.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "dicom_hostile.h"
#include "dicom_overlay_lut.h"
#include "dicom_reference.h"
#include "dicom_reframe.h"
#include "dicom_structure_files.h"
#include "file_bytes.h"
#include "jpeg_segments.h"

namespace dicomfx {
namespace {
// Second bytes of the JPEG markers: lossless frame header, Huffman table, JPEG-LS frame header and
// start of scan.
constexpr uint8_t kSof3 = 0xC3, kDht = 0xC4, kSof55 = 0xF7, kSos = 0xDA;
constexpr int kBlankStored = 24;  // -1000 after the rescale
// Value of the few spots in the nearly blank image, so that its stream is not one run.
constexpr int kSpotStored = 2024;
// Fragment size for the rest of the stream after the DHT cut.
constexpr size_t kSmallFragment = 64;
// Spot positions as x then y; blankSamples indexes by y * kBlankSide + x.
constexpr int kSpots[][2] = {{0, 0}, {4095, 0}, {17, 1999}, {2048, 2048}, {4000, 4095}};

// A slice encoded by DCMTK, with the stream of its one fragment.
struct EncodedSlice {
    // Owns the DCMTK file, so the data set stays alive while frames are put into it.
    std::unique_ptr<DcmFileFormat> file;
    // The syntax saveFrames saves under; writeJpegStreamAs overwrites it to relabel a stream.
    E_TransferSyntax xfer = EXS_Unknown;
    // First fragment only, padded to even length; saveStream re-saves it as the sole frame.
    std::string stream;
};

// Encoding through DCMTK gives a real stream; at(0) throws if the encoded pixel data has no
// fragment.
EncodedSlice encoded(const Phantom& p, int z, Codec codec)
{
    EncodedSlice s;
    s.file = phantomSlice(p, z);
    s.xfer = encodeSlice(*s.file->getDataset(), codec);
    s.stream = evenLength(pixelSequenceOf(*s.file->getDataset()).fragments.at(0));
    return s;
}

// The slice saved with its pixel data replaced by the frames.
void saveFrames(EncodedSlice& s, const std::string& path, const std::vector<Fragments>& frames, bool offsetTable)
{
    // Replaces the encoded pixel data with the given frames, each a list of fragments, before the
    // save.
    putFrames(*s.file->getDataset(), s.xfer, frames, offsetTable);
    if (s.file->saveFile(path.c_str(), s.xfer).bad()) throw std::runtime_error("cannot save " + path);
}

// One frame of one fragment, with an offset table.
void saveStream(EncodedSlice& s, const std::string& path) { saveFrames(s, path, {{evenLength(s.stream)}}, true); }

// Takes the phantom by value, so the caller's copy keeps its bit depth.
Phantom in8Bits(Phantom p)
{
    storeIn8Bits(p);
    return p;
}

// Baseline JPEG carries only 8-bit samples, so that codec gets the phantom stored in 8 bits.
Phantom forCodec(Codec codec) { return codec == Codec::JpegBaseline ? in8Bits(unusualPhantom()) : unusualPhantom(); }

uint16_t sampleOf(const Phantom& p, int stored)
{
    // Rescales, then adds 32768 and keeps 16 bits, so signed values map to unsigned ones in order.
    // If 24 rescales to -1000 as kBlankStored notes, the result is 31768.
    return static_cast<uint16_t>((std::lround(stored * p.slope + p.intercept) + 32768) & 0xFFFF);
}

// Slice z's header over the given 16-bit samples, frames one after another.
std::unique_ptr<DcmFileFormat> sliceOfSamples(const Phantom& p, int z, const std::vector<Uint16>& samples,
                                              int frames)
{
    auto file = sliceHeader(p, z, p.rows, p.cols);
    DcmDataset* ds = file->getDataset();
    putPixelData(*ds, samples, 16);
    // NumberOfFrames is only added for more than one frame, so one-frame files lack the attribute.
    if (frames > 1) ds->putAndInsertString(DCM_NumberOfFrames, std::to_string(frames).c_str());
    return file;
}

Phantom blankPhantom() { return withSize(unusualPhantom(), kBlankSide, kBlankSide); }

std::vector<Uint16> blankSamples(bool spots)
{
    // Every pixel starts at kBlankStored; only the spots differ.
    std::vector<Uint16> samples(size_t(kBlankSide) * kBlankSide, kBlankStored);
    if (spots)
        for (const auto& s : kSpots) samples[size_t(s[1]) * kBlankSide + size_t(s[0])] = kSpotStored;
    return samples;
}

std::vector<uint16_t> expectedBlank(bool spots)
{
    const std::vector<Uint16> stored = blankSamples(spots);
    std::vector<uint16_t> out(stored.size());
    // Each stored value goes through unusualPhantom's rescale and 16-bit offset, giving what a
    // reader should return.
    std::transform(stored.begin(), stored.end(), out.begin(), [](Uint16 v) { return sampleOf(unusualPhantom(), v); });
    return out;
}

void writeBlank(const std::string& path, bool spots)
{
    saveSlice(*sliceOfSamples(blankPhantom(), kUnusualSlice, blankSamples(spots), 1), path, Codec::JpegLsLossless);
}

// Big-endian two bytes, as JPEG marker segments need.
std::string be16(int v) { return {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)}; }

// LSE with the default thresholds of a lossless stream of that precision.
std::string presetSegment(int precision)
{
    // The defaults come from the JPEG-LS thresholds for a lossless stream (NEAR 0). For precision
    // 12, maxval is 4095, factor (4095 + 128) / 256 = 16, and T1, T2, T3 are 18, 67 and 276. For
    // precision 8 they are 3, 7 and 21.
    const int maxval = (1 << precision) - 1;
    const int factor = (std::min(maxval, 4095) + 128) / 256;
    const int t1 = std::clamp(factor * (3 - 2) + 2, 1, maxval);
    const int t2 = std::clamp(factor * (7 - 3) + 3, t1, maxval);
    const int t3 = std::clamp(factor * (21 - 4) + 4, t2, maxval);
    // LSE (0xF8) of type 1: MAXVAL, T1, T2, T3, then a RESET of 64.
    return markerSegment(0xF8, "\x01" + be16(maxval) + be16(t1) + be16(t2) + be16(t3) + be16(64));
}

// Slice z in three colour samples per pixel (RGB, by pixel), no rescale.
std::unique_ptr<DcmFileFormat> colourSlice(const Phantom& p, int z)
{
    auto file = phantomSlice(p, z);
    DcmDataset* ds = file->getDataset();
    // Three samples interleaved by pixel (PlanarConfiguration 0); the rescale is removed, since
    // colour images carry none.
    ds->putAndInsertUint16(DCM_SamplesPerPixel, 3);
    ds->putAndInsertString(DCM_PhotometricInterpretation, "RGB");
    ds->putAndInsertUint16(DCM_PlanarConfiguration, 0);
    ds->findAndDeleteElement(DCM_RescaleSlope);
    ds->findAndDeleteElement(DCM_RescaleIntercept);
    const int mask = (1 << p.bitsStored) - 1;
    std::vector<Uint16> rgb;
    for (int y = 0; y < p.rows; ++y)
        for (int x = 0; x < p.cols; ++x) {
            // Red is the stored value masked to bitsStored, green its complement and blue x * y.
            // With 12 bits, v = 100 gives 100, 3995 and (x * y) & 4095.
            const int v = storedValue(p, x, y, z) & mask;
            rgb.insert(rgb.end(), {Uint16(v), Uint16(mask - v), Uint16((x * y) & mask)});
        }
    putPixelData(*ds, rgb, p.bitsAllocated);
    return file;
}

// A frame of one 16-bit value, little endian.
std::string constantFrame(size_t samples, Uint16 value)
{
    // Every byte starts as the low byte, then each odd position gets the high byte. 0x1234 gives
    // 34 12 repeated.
    std::string bytes(samples * 2, static_cast<char>(value & 0xFF));
    for (size_t at = 1; at < bytes.size(); at += 2) bytes[at] = static_cast<char>(value >> 8);
    return bytes;
}

Phantom multiFramePhantom() { return withSize(unusualPhantom(), kMultiFrameSide, kMultiFrameSide); }

Phantom oddPhantom(Codec codec)
{
    const Phantom p = withSize(unusualPhantom(), kOddRows, kOddCols);
    // Uncompressed odd sizes are written in 8 bits; the encoded ones keep the phantom's depth.
    return codec == Codec::Raw ? in8Bits(p) : p;
}

// An RLE segment holds one byte of one sample. An odd count (1 or 3) is 8-bit, and an even one (2
// or 6) is 16-bit.
Phantom rlePhantom(int segments) { return segments % 2 ? in8Bits(unusualPhantom()) : unusualPhantom(); }

std::function<std::vector<uint16_t>()> phantomFrame(const Phantom& p)
{
    // Captures the phantom by value, so the expected frame can be computed after the caller's
    // phantom is gone.
    return [p] { return expectedFrame(p, kUnusualSlice); };
}

// Each frame in fragments of `size` bytes, or of about a third of it (0).
void writeFramesInFragments(const std::string& path, Codec codec, bool offsetTable, size_t size = 0)
{
    const Phantom p = unusualPhantom();
    // The first slice's file gives the header; slices kUnusualSlice+1 and +2 only give their
    // streams as frames 1 and 2.
    EncodedSlice first = encoded(p, kUnusualSlice, codec);
    std::vector<Fragments> frames;
    for (int z = kUnusualSlice; z < kUnusualSlice + 3; ++z) {
        const std::string stream = z == kUnusualSlice ? first.stream : encoded(p, z, codec).stream;
        // With size 0 each fragment is about a third of the stream, rounded up to even. A
        // 1000-byte stream gives (1002 / 3 + 1) & ~1 = 334, so 334, 334 and 332 bytes.
        frames.push_back(fragmentsOfSize(stream, size ? size : ((stream.size() + 2) / 3 + 1) & ~size_t(1)));
    }
    saveFrames(first, path, frames, offsetTable);
}
}  // namespace

Phantom unusualPhantom()
{
    Phantom p;
    // A 64 x 64 phantom; its other fields keep their defaults.
    p.rows = p.cols = 64;
    return p;
}

void writeNoSamplesPerPixel(const std::string& path)
{
    auto file = phantomSlice(unusualPhantom(), kUnusualSlice);
    // The raw slice is saved without SamplesPerPixel, so a reader must supply it.
    file->getDataset()->findAndDeleteElement(DCM_SamplesPerPixel);
    saveSlice(*file, path, Codec::Raw);
}

void writeJpegSplitInDht(const std::string& path)
{
    EncodedSlice s = encoded(unusualPhantom(), kUnusualSlice, Codec::JpegLossless);
    const std::vector<JpegSegment> segments = headerSegments(s.stream);
    const JpegSegment* sof = findSegment(segments, kSof3);
    // Only a DHT after the SOF3 header counts; with no SOF3 nothing matches and the writer throws.
    const auto dht = std::find_if(segments.begin(), segments.end(),
                                  [&](const JpegSegment& g) { return g.marker == kDht && sof && g.at > sof->at; });
    if (dht == segments.end() || dht->size < 8) throw std::runtime_error("no DHT after the frame header");
    // An even cut past the DHT's length field, before its end.
    const size_t cut = (dht->at + 6) & ~size_t(1);
    Fragments fragments{s.stream.substr(0, cut)};
    // The rest follows in 64-byte fragments, so the reader must join several fragments to finish
    // the table.
    for (std::string& rest : fragmentsOfSize(s.stream.substr(cut), kSmallFragment)) fragments.push_back(std::move(rest));
    saveFrames(s, path, {fragments}, true);
}

void writeJpegFramesInFragments(const std::string& path, bool offsetTable)
{
    writeFramesInFragments(path, Codec::JpegLossless, offsetTable);
}

void writeJpegLsFramesInFragments(const std::string& path) { writeFramesInFragments(path, Codec::JpegLsLossless, false); }

void writeBlankJpegLs(const std::string& path) { writeBlank(path, false); }

void writeNearlyBlankJpegLs(const std::string& path) { writeBlank(path, true); }

void writeBlankJpegLsFrames(const std::string& path)
{
    const Phantom p = multiFramePhantom();
    const size_t frame = size_t(p.rows) * p.cols;
    // Frame k is constant at kBlankStored + k, so each frame can be told apart.
    std::vector<Uint16> samples(frame * kBlankFrames);
    for (int k = 0; k < kBlankFrames; ++k)
        std::fill_n(samples.begin() + std::ptrdiff_t(frame * k), frame, Uint16(kBlankStored + k));
    saveSlice(*sliceOfSamples(p, kUnusualSlice, samples, kBlankFrames), path, Codec::JpegLsLossless);
}

void writeLargeMultiFrame(const std::string& path)
{
    const Phantom p = multiFramePhantom();
    auto file = phantomSlice(p, kUnusualSlice);
    // The file is first saved with one frame of pixel data but a count of all frames.
    file->getDataset()->putAndInsertString(DCM_NumberOfFrames, std::to_string(kLargeFrames).c_str());
    saveSlice(*file, path, Codec::Raw);

    // Frame 0 stays; the pixel data, which ends the file, grows to all frames.
    const size_t frameSize = size_t(p.rows) * p.cols * 2;
    // The returned value is used as the file offset of the pixel data value; the length is 32-bit,
    // hence the cast.
    const size_t value = growPixelData(path, static_cast<uint32_t>(frameSize * kLargeFrames));
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    // Frames 1 onward go straight after frame 0, each constant at kBlankStored + k.
    out.seekp(std::streamoff(value + frameSize));
    for (int k = 1; k < kLargeFrames; ++k)
        out << constantFrame(frameSize / 2, Uint16(kBlankStored + k));
    // A failed write sets the stream state, and flush reports it along with its own failure.
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

void writeJpegWithExtraSegments(const std::string& path, Codec codec)
{
    EncodedSlice s = encoded(forCodec(codec), kUnusualSlice, codec);
    // A restart interval of zero, so the DRI asks for no restart markers.
    const std::string restartInterval(2, '\0');
    // Inserted after SOI (offset 2): APP1 with an 8-byte identifier, a comment, and DRI.
    s.stream.insert(2, markerSegment(0xE1, std::string("volmesh\0", 8)) + markerSegment(0xFE, "test fixture") +
                           markerSegment(0xDD, restartInterval));
    saveStream(s, path);
}

void writeJpegWithFillBytes(const std::string& path, Codec codec)
{
    EncodedSlice s = encoded(forCodec(codec), kUnusualSlice, codec);
    const std::vector<JpegSegment> segments = headerSegments(s.stream);
    // Walks the segments from last to first, so each insert leaves earlier offsets valid, and
    // stops at offset 0 (SOI). Two 0xFF fill bytes go before every other header marker.
    for (auto g = segments.rbegin(); g != segments.rend() && g->at > 0; ++g) s.stream.insert(g->at, "\xFF\xFF");
    saveStream(s, path);
}

void writeJpegLsWithPresets(const std::string& path)
{
    EncodedSlice s = encoded(unusualPhantom(), kUnusualSlice, Codec::JpegLsLossless);
    const std::vector<JpegSegment> segments = headerSegments(s.stream);
    const JpegSegment* sof = findSegment(segments, kSof55);
    const JpegSegment* sos = findSegment(segments, kSos);
    // Throws if the header lacks SOF55 or SOS, or already has an LSE.
    if (!sof || !sos || findSegment(segments, 0xF8)) throw std::runtime_error("unexpected JPEG-LS header");
    // The byte after the marker and the 2-byte length is the sample precision; the LSE goes just
    // before the scan header.
    s.stream.insert(sos->at, presetSegment(static_cast<uint8_t>(s.stream[sof->at + 4])));
    saveStream(s, path);
}

void writeRleSegments(const std::string& path, int segments)
{
    Phantom p = rlePhantom(segments);
    // Three or more segments select the RGB slice, and fewer the grey one.
    const bool colour = segments >= 3;
    saveSlice(*(colour ? colourSlice(p, kUnusualSlice) : phantomSlice(p, kUnusualSlice)), path, Codec::Rle);
}

void writeOddSize(const std::string& path, Codec codec)
{
    saveSlice(*phantomSlice(oddPhantom(codec), kUnusualSlice), path, codec);
}

namespace {
Phantom streamPhantom(const JpegStreamKind& kind)
{
    Phantom p = unusualPhantom();
    // 8-bit kinds use the 8-bit phantom; the other kinds keep 16 bits allocated, with the kind's
    // bits stored.
    if (kind.bits == 8) return in8Bits(p);
    p.bitsStored = kind.bits;
    return p;
}

// Set where x + 2y + frame is a multiple of 3, so the pattern shifts by one column each frame. (1,
// 1) is set in frame 0.
bool packedBit(int x, int y, int frame) { return (x + 2 * y + frame) % 3 == 0; }

// The slice's stored samples through the modality LUT.
std::vector<uint16_t> lutFrame(const Phantom& p)
{
    std::vector<uint16_t> out;
    for (int y = 0; y < p.rows; ++y)
        for (int x = 0; x < p.cols; ++x)
            out.push_back(static_cast<uint16_t>(lutOf(storedValue(p, x, y, kUnusualSlice)) + 32768));
    return out;
}

std::vector<uint16_t> expectedPackedFrame()
{
    const Phantom p = unusualPhantom();
    std::vector<uint16_t> out;
    // Only frame 0 is expected; its set bits map to stored 1, the rest to 0.
    for (int y = 0; y < kPackedSide; ++y)
        for (int x = 0; x < kPackedSide; ++x) out.push_back(sampleOf(p, packedBit(x, y, 0) ? 1 : 0));
    return out;
}
}  // namespace

void writePackedBitFrames(const std::string& path)
{
    auto file = bitFramesHeader(unusualPhantom(), kUnusualSlice, kPackedSide, kPackedFrames);
    DcmDataset* ds = file->getDataset();
    // The first sample in the lowest bit.
    std::vector<Uint8> bytes(((size_t(kPackedSide) * kPackedSide * kPackedFrames + 7) / 8 + 1) & ~size_t(1));
    size_t bit = 0;
    for (int k = 0; k < kPackedFrames; ++k)
        for (int y = 0; y < kPackedSide; ++y)
            for (int x = 0; x < kPackedSide; ++x, ++bit)
                if (packedBit(x, y, k)) bytes[bit / 8] = Uint8(bytes[bit / 8] | 1u << (bit % 8));
    ds->putAndInsertUint8Array(DCM_PixelData, bytes.data(), static_cast<unsigned long>(bytes.size()));
    saveSlice(*file, path, Codec::Raw);
}

const std::vector<JpegStreamKind>& jpegStreamKinds()
{
    // unusualFiles picks kinds by index, so reordering this table changes which files are built.
    // Kind 1 is a baseline stream whose SOF0 writeJpegStreamAs renames SOF1.
    static const std::vector<JpegStreamKind> kinds = {
        {"baseline (SOF0), 8 bits", Codec::JpegBaseline, 8, false},
        {"SOF1, 8 bits", Codec::JpegBaseline, 8, true},
        {"extended (SOF1), 12 bits", Codec::JpegExtended, 12, false},
        {"spectral selection (SOF2), 8 bits", Codec::JpegSpectral, 8, false},
        {"spectral selection (SOF2), 12 bits", Codec::JpegSpectral, 12, false},
        {"progressive (SOF2), 8 bits", Codec::JpegProgressive, 8, false},
        {"progressive (SOF2), 12 bits", Codec::JpegProgressive, 12, false},
        {"lossless (SOF3), 8 bits", Codec::JpegLossless, 8, false},
        {"lossless (SOF3), 16 bits, 12 stored", Codec::JpegLossless, 12, false},
        {"lossless (SOF3), 16 bits, 16 stored", Codec::JpegLossless, 16, false},
    };
    return kinds;
}

const std::vector<E_TransferSyntax>& jpegSyntaxes()
{
    static const std::vector<E_TransferSyntax> syntaxes = {EXS_JPEGProcess1,     EXS_JPEGProcess2_4,
                                                           EXS_JPEGProcess6_8,   EXS_JPEGProcess10_12,
                                                           EXS_JPEGProcess14,    EXS_JPEGProcess14SV1};
    return syntaxes;
}

void writeJpegStreamAs(const std::string& path, const JpegStreamKind& kind, E_TransferSyntax syntax)
{
    EncodedSlice s = encoded(streamPhantom(kind), kUnusualSlice, kind.codec);
    if (kind.sof1) {
        const std::vector<JpegSegment> segments = headerSegments(s.stream);
        const JpegSegment* sof = findSegment(segments, 0xC0);
        if (!sof) throw std::runtime_error("no baseline frame header");
        // The second marker byte changes SOF0 into SOF1; the rest of the stream stays the same.
        s.stream[sof->at + 1] = '\xC1';
    }
    // The stream is saved under the given syntax whether or not it matches the encoding.
    s.xfer = syntax;
    saveStream(s, path);
}

void writeJpegStream(const std::string& path, const JpegStreamKind& kind)
{
    // Encodes once only to learn the syntax DCMTK picks for the kind; writeJpegStreamAs then
    // encodes again.
    writeJpegStreamAs(path, kind, encoded(streamPhantom(kind), kUnusualSlice, kind.codec).xfer);
}

std::vector<uint16_t> jpegStreamFrame(const JpegStreamKind& kind)
{
    // Lossy kinds give an empty frame, as there is no exact result to compare.
    const bool lossless = kind.codec == Codec::JpegLossless || kind.codec == Codec::JpegLsLossless;
    return lossless ? expectedFrame(streamPhantom(kind), kUnusualSlice) : std::vector<uint16_t>();
}

// Not in jpegStreamKinds, so the table's indices stay as they are.
JpegStreamKind jpegLsStreamKind() { return {"JPEG-LS lossless", Codec::JpegLsLossless, 12, false}; }

void writeSplitStream(const std::string& path, const JpegStreamKind& kind, size_t size, bool headerWhole)
{
    EncodedSlice s = encoded(streamPhantom(kind), kUnusualSlice, kind.codec);
    Fragments fragments;
    size_t cut = 0;
    if (headerWhole) {
        const std::vector<JpegSegment> segments = headerSegments(s.stream);
        const JpegSegment* sos = findSegment(segments, kSos);
        if (!sos) throw std::runtime_error("no scan header");
        // With headerWhole, the first fragment runs to the end of the scan header, rounded up to
        // even (an end of 331 gives 332).
        cut = (sos->end() + 1) & ~size_t(1);
        fragments.push_back(s.stream.substr(0, cut));
    }
    // The rest, or the whole stream without headerWhole, is cut into fragments of `size` bytes.
    for (std::string& f : fragmentsOfSize(s.stream.substr(cut), size)) fragments.push_back(std::move(f));
    saveFrames(s, path, {fragments}, true);
}

void writeJpegFramesInSmallFragments(const std::string& path)
{
    writeFramesInFragments(path, Codec::JpegLossless, true, 2);
}

std::vector<uint16_t> referenceFrame0(const UnusualFile& u, const std::string& path, bool partialAccess)
{
    // Without a one-fragment writer, DCMTK decodes the file itself.
    if (!u.oneFragment) return dcmtkFrame0(path, partialAccess);
    TempDir dir;
    // Otherwise the same stream is written whole into a temporary file, and DCMTK decodes that
    // instead.
    u.oneFragment(dir / "one.dcm");
    return dcmtkFrame0(dir / "one.dcm", partialAccess);
}

std::vector<UnusualFile> unusualFiles()
{
    const Phantom p = unusualPhantom();
    // Adapts a writer taking a codec to the one-argument writer a record holds.
    const auto bound = [](void (*write)(const std::string&, Codec), Codec codec) {
        return [write, codec](const std::string& path) { write(path, codec); };
    };
    const auto rle = [](int segments) { return [segments](const std::string& path) { writeRleSegments(path, segments); }; };
    // An empty expected frame, used for lossy streams and the RGB RLE files.
    const std::function<std::vector<uint16_t>()> none = [] { return std::vector<uint16_t>(); };
    const std::vector<JpegStreamKind>& kinds = jpegStreamKinds();
    // A stream under its own syntax, or under another one.
    const auto stream = [](const JpegStreamKind& kind, std::optional<E_TransferSyntax> syntax) {
        // The name gains " under " and DCMTK's syntax name only when a syntax is given.
        UnusualFile u{std::string(kind.name) + (syntax ? std::string(" under ") + DcmXfer(*syntax).getXferName() : ""),
                      [kind, syntax](const std::string& path) {
                          if (syntax) writeJpegStreamAs(path, kind, *syntax);
                          else writeJpegStream(path, kind);
                      },
                      true, false, [kind] { return jpegStreamFrame(kind); }};
        return u;
    };
    // A stream in small fragments, read as the same stream in one.
    const auto split = [](const JpegStreamKind& kind, size_t size, bool headerWhole) {
        // Records from split carry a one-fragment writer as their last field, which
        // referenceFrame0 decodes in place of the split file.
        UnusualFile u{std::string(kind.name) + (headerWhole ? ", scan in " : ", in ") + std::to_string(size) +
                          "-byte fragments",
                      [kind, size, headerWhole](const std::string& path) { writeSplitStream(path, kind, size, headerWhole); },
                      true, false, [kind] { return jpegStreamFrame(kind); },
                      [kind](const std::string& path) { writeJpegStream(path, kind); }};
        return u;
    };
    const auto nested = [p](E_TransferSyntax syntax, bool defined, NestedSequence sequence) {
        return [p, syntax, defined, sequence](const std::string& path) {
            // kReportNesting levels of the chosen sequence in the chosen syntax.
            writeNestedSequences(path, p, kUnusualSlice, {syntax, defined, kReportNesting, sequence});
        };
    };
    const auto ofPhantom = [p](void (*write)(const std::string&, const Phantom&, int)) {
        return [p, write](const std::string& path) { write(path, p, kUnusualSlice); };
    };
    // Each record is its name, writer, a flag, the large flag, the expected frame and, for some, a
    // one-fragment writer. The stream and split entries index jpegStreamKinds, some under a syntax
    // that does not match their encoding.
    return {
        {"no SamplesPerPixel", writeNoSamplesPerPixel, true, false, phantomFrame(p)},
        {"JPEG lossless, first fragment ends inside DHT", writeJpegSplitInDht, true, false, phantomFrame(p)},
        {"JPEG lossless, 3 frames in fragments, offset table",
         [](const std::string& path) { writeJpegFramesInFragments(path, true); }, true, false, phantomFrame(p)},
        {"JPEG lossless, 3 frames in fragments, empty offset table",
         [](const std::string& path) { writeJpegFramesInFragments(path, false); }, true, false, phantomFrame(p)},
        {"JPEG-LS, 3 frames in fragments, empty offset table", writeJpegLsFramesInFragments, true, false,
         phantomFrame(p)},
        {"blank 4096 x 4096 JPEG-LS", writeBlankJpegLs, true, false, [] { return expectedBlank(false); }},
        {"nearly blank 4096 x 4096 JPEG-LS", writeNearlyBlankJpegLs, true, false, [] { return expectedBlank(true); }},
        {"40 blank 512 x 512 JPEG-LS frames", writeBlankJpegLsFrames, true, false,
         [] { return std::vector<uint16_t>(size_t(kMultiFrameSide) * kMultiFrameSide, sampleOf(unusualPhantom(), kBlankStored)); }},
        {"520 uncompressed 512 x 512 frames", writeLargeMultiFrame, true, true, phantomFrame(multiFramePhantom())},
        {"overlay in bit 15 of 3000 512 x 512 frames",
         [](const std::string& path) {
             writeOverlayInFrames(path, multiFramePhantom(), kUnusualSlice, 1, kOverlayFrames);
         },
         true, true, phantomFrame(multiFramePhantom())},
        {"JPEG lossless with APP1, COM and DRI", bound(writeJpegWithExtraSegments, Codec::JpegLossless), true, false,
         phantomFrame(p)},
        {"JPEG baseline with APP1, COM and DRI", bound(writeJpegWithExtraSegments, Codec::JpegBaseline), true, false,
         none},
        {"JPEG lossless with fill bytes", bound(writeJpegWithFillBytes, Codec::JpegLossless), true, false,
         phantomFrame(p)},
        {"JPEG baseline with fill bytes", bound(writeJpegWithFillBytes, Codec::JpegBaseline), true, false, none},
        {"JPEG-LS with preset coding parameters", writeJpegLsWithPresets, true, false, phantomFrame(p)},
        {"RLE, 1 segment (8-bit grey)", rle(1), true, false, phantomFrame(rlePhantom(1))},
        {"RLE, 2 segments (16-bit grey)", rle(2), true, false, phantomFrame(rlePhantom(2))},
        {"RLE, 3 segments (8-bit RGB)", rle(3), false, false, none},
        {"RLE, 6 segments (16-bit RGB)", rle(6), false, false, none},
        {"23 x 17 uncompressed 8-bit", bound(writeOddSize, Codec::Raw), true, false, phantomFrame(oddPhantom(Codec::Raw))},
        {"23 x 17 RLE", bound(writeOddSize, Codec::Rle), true, false, phantomFrame(oddPhantom(Codec::Rle))},
        {"23 x 17 JPEG lossless", bound(writeOddSize, Codec::JpegLossless), true, false,
         phantomFrame(oddPhantom(Codec::JpegLossless))},
        {"23 x 17 JPEG-LS", bound(writeOddSize, Codec::JpegLsLossless), true, false,
         phantomFrame(oddPhantom(Codec::JpegLsLossless))},
        {"1-bit, 99 x 99, 4 frames back to back", writePackedBitFrames, true, false, expectedPackedFrame},
        stream(kinds[1], EXS_JPEGProcess1),
        stream(kinds[3], std::nullopt),
        stream(kinds[4], std::nullopt),
        stream(kinds[5], std::nullopt),
        stream(kinds[6], std::nullopt),
        stream(kinds[7], EXS_JPEGProcess1),
        stream(kinds[5], EXS_JPEGProcess1),
        stream(kinds[0], EXS_JPEGProcess14SV1),
        stream(kinds[2], EXS_JPEGProcess14SV1),
        stream(kinds[9], EXS_JPEGProcess14),
        {"overlay in bit 15 of 3 frames",
         [p](const std::string& path) { writeOverlayInFrames(path, p, kUnusualSlice, 3, 3); }, true, false,
         phantomFrame(p)},
        {"64 x 64 overlay with its Overlay Data, 2 frames",
         [p](const std::string& path) { writeOverlayData(path, p, kUnusualSlice, kOverlayDataBytes); }, true, false,
         phantomFrame(p)},
        {"modality LUT of 4096 entries",
         [p](const std::string& path) { writeModalityLut(path, p, kUnusualSlice, kLutEntries * 2); }, true, false,
         [p] { return lutFrame(p); }},
        split(kinds[8], 2, false),
        split(kinds[8], 2, true),
        split(kinds[0], 4, true),
        split(kinds[2], 64, true),
        split(kinds[5], 16, true),
        split(jpegLsStreamKind(), 2, false),
        {"JPEG lossless, 3 frames in 2-byte fragments, offset table", writeJpegFramesInSmallFragments, true, false,
         phantomFrame(p), [kind = kinds[8]](const std::string& path) { writeJpegStream(path, kind); }},
        {"20 nested content sequences, explicit VR, undefined lengths",
         nested(EXS_LittleEndianExplicit, false, NestedSequence::ContentTree), true, false, phantomFrame(p)},
        {"20 nested private sequences, implicit VR, defined lengths",
         nested(EXS_LittleEndianImplicit, true, NestedSequence::PrivateMap), true, false, phantomFrame(p)},
        {"20 nested content sequences, explicit VR big endian, defined lengths",
         nested(EXS_BigEndianExplicit, true, NestedSequence::ContentTree), true, false, phantomFrame(p)},
        {"deflated explicit VR little endian", ofPhantom(writeDeflatedSlice), true, false, phantomFrame(p)},
        {"header values of the longest lengths", ofPhantom(writeLongestHeaderValues), true, false, phantomFrame(p)},
    };
}

void forEachSmallUnusualFile(const std::function<void(const UnusualFile&, const std::string& path)>& use)
{
    for (const UnusualFile& u : unusualFiles()) {
        // Records marked large are skipped.
        if (u.large) continue;
        // Each file gets its own TempDir, which stays in scope while the callback runs.
        TempDir dir;
        const std::string path = dir / "unusual.dcm";
        // unusualFiles is rebuilt on each call, and every file is written fresh here before its
        // use.
        u.write(path);
        use(u, path);
    }
}

}  // namespace dicomfx
