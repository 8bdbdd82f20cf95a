/*
 * Writes the hostile DICOM files. Most start from a phantom slice saved through DCMTK and are then
 * changed in one of two ways. Either their data set attributes are altered and the file saved
 * again, or the saved bytes are patched at offsets found by searching for the pixel sequence and
 * the JPEG markers. firstFragment finds the compressed fragment that the byte patches work inside.
 * saveWithStream, header8 and blankSlice let a stream encoded over one image be stored behind
 * another header. hostileFiles collects the writers into a table whose flags say how the reader
 * should treat each file.
 */
#include "dicom_hostile.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <stdexcept>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "dicom_overlay_lut.h"
#include "dicom_reframe.h"
#include "dicom_structure_files.h"
#include "jpeg_segments.h"
#include "jpeg_stream_edits.h"

namespace dicomfx {
namespace {
// Builds one explicit-VR element with a 16-bit little-endian length: group and element low byte
// first, then the two VR characters, then the length. For example, (0002,0010) with a 22-byte
// value gives 02 00 10 00 'U' 'I' 16 00 followed by the value.
std::string element16(uint16_t group, uint16_t elem, const char* vr, const std::string& value)
{
    std::string e;
    for (uint16_t v : {group, elem}) e += {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    e += vr;
    e += {static_cast<char>(value.size() & 0xFF), static_cast<char>(value.size() >> 8)};
    return e + value;
}
}  // namespace

// rfind takes the last pixel data element of undefined length in the file. The search skips its
// 12-byte header, the 8-byte item header of the offset table and the table's length, read at +16.
// With an empty table, the first fragment's item tag is at +20. The returned span starts after
// that fragment's 8-byte item header.
Span firstFragment(const std::string& b)
{
    // (7FE0,0010) OB of undefined length, the offset table item, the fragment.
    const std::string pixelData("\xE0\x7F\x10\x00OB\0\0\xFF\xFF\xFF\xFF", 12);
    const std::string item("\xFE\xFF\x00\xE0", 4);
    size_t at = b.rfind(pixelData);
    if (at == std::string::npos || b.compare(at + 12, 4, item) != 0) throw std::runtime_error("no pixel sequence");
    at += 12 + 8 + le32(b, at + 16);
    if (b.compare(at, 4, item) != 0) throw std::runtime_error("no fragment");
    return Span{at + 8, le32(b, at + 4)};
}

void writeRleOffsetPastFragment(const std::string& path, const Phantom& p, int z)
{
    Phantom rle = p;
    rle.codec = Codec::Rle;
    rle.bitsAllocated = 16;
    saveSlice(*phantomSlice(rle, z), path, Codec::Rle);
    std::string b = readFile(path);
    const Span f = firstFragment(b);
    // The RLE header begins with the segment count, and a 16-bit image must have two. The second
    // segment's offset sits at byte 8 of the header and is set to the fragment size plus 64 MiB.
    if (le32(b, f.at) != 2) throw std::runtime_error("not two RLE segments");
    putLe32(b, f.at + 8, static_cast<uint32_t>(f.size + (64u << 20)));
    writeFile(path, b);
}

void writeJpegTemForDqt(const std::string& path, const Phantom& p, int z)
{
    Phantom jpeg = p;
    jpeg.codec = Codec::JpegBaseline;
    storeIn8Bits(jpeg);
    saveSlice(*phantomSlice(jpeg, z), path, Codec::JpegBaseline);
    std::string b = readFile(path);
    // The search starts inside the fragment, so an FF DB pair earlier in the file is not hit.
    // Rewriting only the second byte leaves FF 01.
    const size_t dqt = b.find("\xFF\xDB", firstFragment(b).at);
    if (dqt == std::string::npos) throw std::runtime_error("no DQT marker");
    b[dqt + 1] = '\x01';
    writeFile(path, b);
}

void writeHugeDeclaredImage(const std::string& path, const Phantom& p, int z)
{
    // The slice is saved with real lossless data and then reloaded, so that only the three
    // attributes change. Saving in the original transfer syntax keeps the compressed fragments.
    saveSlice(*phantomSlice(p, z), path, Codec::JpegLossless);
    DcmFileFormat file;
    if (file.loadFile(path.c_str()).bad()) throw std::runtime_error("cannot reload");
    DcmDataset* ds = file.getDataset();
    ds->putAndInsertUint16(DCM_SamplesPerPixel, 20225);
    ds->putAndInsertUint16(DCM_Rows, 64859);
    ds->putAndInsertUint16(DCM_Columns, 44);
    if (file.saveFile(path.c_str(), ds->getOriginalXfer()).bad()) throw std::runtime_error("cannot save");
}

void writeHugeMetaElement(const std::string& path)
{
    // The file is a 128-byte zero preamble followed by DICM, then the elements.
    std::string b(128, '\0');
    b += "DICM";
    b += element16(0x0002, 0x0010, "UI", std::string("1.2.840.10008.1.2.4.70", 22));
    // The tag (0002,0001) with VR OB and its two reserved bytes; a 32-bit little-endian length
    // follows.
    b += std::string("\x02\x00\x01\x00OB\0\0", 8);
    b += std::string("\x00\x00\x00\xD6", 4);  // 0xD6000000 bytes declared
    // The bytes so far total 128 + 4 + 30 + 8 + 4 = 174, so one 0x01 byte is added. That is far
    // short of the length declared.
    b.resize(175, '\x01');
    writeFile(path, b);
}

void writeEndlessBitDepthScan(const std::string& path, const Phantom& p, int z, Codec codec)
{
    Phantom jpeg = p;
    // Only baseline JPEG needs 8-bit samples; lossless keeps the phantom's depth.
    if (codec == Codec::JpegBaseline) storeIn8Bits(jpeg);
    saveSlice(*phantomSlice(jpeg, z), path, codec);
    std::string b = readFile(path);
    const Span f = firstFragment(b);
    // Segment offsets are relative to the fragment, so f.at is added to them. The size check keeps
    // the two replaced scan bytes inside the fragment.
    const std::vector<JpegSegment> segments = headerSegments(b.substr(f.at, f.size));
    const JpegSegment* sof = findSegment(segments, codec == Codec::JpegBaseline ? 0xC0 : 0xC3);
    const JpegSegment* sos = findSegment(segments, 0xDA);
    if (!sof || !sos || sos->end() + 2 > f.size) throw std::runtime_error("no frame header or scan");
    // sof->at is the marker's FF byte, so +1 is the marker code.
    b[f.at + sof->at + 1] = '\xF7';
    b.replace(f.at + sos->end(), 2, "\xFF\x01");
    writeFile(path, b);
}

namespace {
void saveFile(DcmFileFormat& file, const std::string& path)
{
    // Every file written through this helper is explicit VR little endian, which suits the
    // uncompressed slices.
    const OFCondition c = file.saveFile(path.c_str(), EXS_LittleEndianExplicit);
    if (c.bad()) throw std::runtime_error(std::string("cannot save: ") + c.text());
}
}  // namespace

void writeWrappingSize(const std::string& path, const Phantom& p, int z)
{
    const auto file = phantomSlice(p, z);
    DcmDataset* ds = file->getDataset();
    ds->putAndInsertUint16(DCM_Rows, kWrapSide);
    ds->putAndInsertUint16(DCM_Columns, kWrapSide);
    ds->putAndInsertUint16(DCM_BitsAllocated, 32);
    ds->putAndInsertUint16(DCM_BitsStored, 32);
    ds->putAndInsertUint16(DCM_HighBit, 31);
    ds->putAndInsertString(DCM_NumberOfFrames, std::to_string(kWrapFrames).c_str());
    // The pixel data is written as 16-bit words although BitsAllocated says 32, so the element
    // holds exactly kWrapBytes bytes.
    putPixelData(*ds, std::vector<unsigned short>(kWrapBytes / 2, 0x0400), 16);
    saveFile(*file, path);
}

void writeUnderfilledImage(const std::string& path, const Phantom& p, int z, int side, uint32_t bytes)
{
    Phantom large = withSize(p, side, side);
    storeIn8Bits(large);
    const auto file = sliceHeader(large, z, side, side);
    DcmDataset* ds = file->getDataset();
    std::vector<unsigned short> samples(bytes);
    for (uint32_t i = 0; i < bytes; ++i)
        samples[i] = static_cast<unsigned short>(storedValue(large, int(i % uint32_t(side)), int(i / uint32_t(side)), z));
    putPixelData(*ds, samples, 8);
    saveFile(*file, path);
}

std::vector<std::string> writeUnderfilledSeries(const std::string& dir, const Phantom& p)
{
    return writeSeriesWith(dir, p, kUnderfilledSeriesSlices, [](const std::string& path, const Phantom& q, int z) {
        writeUnderfilledImage(path, q, z, kUnderfilledSeriesSide, kUnderfilledSeriesBytes);
    });
}

namespace {
constexpr uint8_t kSof0 = 0xC0, kSof2 = 0xC2, kSof3 = 0xC3;

// Slice z of the phantom saved with this stream as its one fragment.
void saveWithStream(DcmFileFormat& file, const std::string& path, E_TransferSyntax xfer, const std::string& stream)
{
    // evenLength pads the stream to even length; it is stored as the one fragment of the one
    // frame.
    putFrames(*file.getDataset(), xfer, {{evenLength(stream)}}, true);
    const OFCondition c = file.saveFile(path.c_str(), xfer);
    if (c.bad()) throw std::runtime_error(std::string("cannot save: ") + c.text());
}

// Slice z's header of an 8-bit image of rows x cols, its pixel data not built.
std::unique_ptr<DcmFileFormat> header8(const Phantom& p, int z, int rows, int cols)
{
    Phantom q = p;
    storeIn8Bits(q);
    return sliceHeader(q, z, rows, cols);
}

// The same over a blank image.
std::unique_ptr<DcmFileFormat> blankSlice(const Phantom& p, int z, int rows, int cols)
{
    auto file = header8(p, z, rows, cols);
    // The size_t product keeps large sides from overflowing int.
    putPixelData(*file->getDataset(), std::vector<unsigned short>(size_t(rows) * size_t(cols), 0), 8);
    return file;
}
}  // namespace

void writeStreamBiggerThanHeader(const std::string& path, const Phantom& p, int z, BiggerStream kind)
{
    Phantom q = p;
    const bool lossless = kind == BiggerStream::LosslessTwoComponents;
    // Lossless keeps the phantom's depth; the baseline and progressive kinds are encoded from
    // 8-bit samples.
    if (!lossless) storeIn8Bits(q);
    auto file = phantomSlice(q, z);
    const E_TransferSyntax xfer = encodeSlice(*file->getDataset(), lossless ? Codec::JpegLossless : Codec::JpegBaseline);
    // The stream is the phantom's real encoding; only its frame header is rewritten to side x side
    // with more components, and its scans stay as encoded.
    const std::string stream = pixelSequenceOf(*file->getDataset()).fragments.at(0);
    const int side = kBiggerStreamSide;
    std::string changed;
    switch (kind) {
    case BiggerStream::BaselineThreeComponents: changed = withFrameHeader(stream, kSof0, 8, side, side, 3); break;
    case BiggerStream::Progressive: changed = withDcFirstScan(withFrameHeader(stream, kSof2, 8, side, side, 1)); break;
    case BiggerStream::LosslessTwoComponents: {
        const std::vector<JpegSegment> segments = headerSegments(stream);
        const JpegSegment* sof = findSegment(segments, kSof3);
        if (!sof) throw std::runtime_error("no lossless frame header");
        // The byte 4 past the SOF3 marker is its precision: after the 2-byte marker and the 2-byte
        // length. Keeping it leaves the bit depth as encoded.
        changed = withFrameHeader(stream, kSof3, static_cast<uint8_t>(stream[sof->at + 4]), side, side, 2);
        break;
    }
    }
    saveWithStream(*file, path, xfer, changed);
}

void writeStreamSmallerThanHeader(const std::string& path, const Phantom& p, int z)
{
    Phantom q = p;
    storeIn8Bits(q);
    // The image is encoded at 240 rows, and only afterwards is Rows raised to 256. The header
    // therefore claims more rows than the stream holds.
    q.rows = kSmallerStreamRows;
    q.cols = kSmallerStreamSide;
    auto file = phantomSlice(q, z);
    DcmDataset* ds = file->getDataset();
    const E_TransferSyntax xfer = encodeSlice(*ds, Codec::JpegBaseline);
    ds->putAndInsertUint16(DCM_Rows, kSmallerStreamSide);
    if (file->saveFile(path.c_str(), xfer).bad()) throw std::runtime_error("cannot save " + path);
}

void writeEmptyScans(const std::string& path, const Phantom& p, int z, int side, int scans)
{
    // The stream is encoded from a blank 64 x 64 image, whatever the declared side.
    auto blank = blankSlice(p, z, 64, 64);
    const E_TransferSyntax xfer = encodeSlice(*blank->getDataset(), Codec::JpegProgressive);
    std::string stream = withFrameHeader(pixelSequenceOf(*blank->getDataset()).fragments.at(0), kSof2, 8, side, side, 1);
    // At least a bit per 8 x 8 block, the least a stream of that size holds.
    const std::string comment = markerSegment(0xFE, std::string(0xFFF0, 'c'));
    // One bit per 8 x 8 block is side² / 64 bits, which is side² / 512 bytes. Comment segments are
    // inserted right after SOI until that many bytes are covered. For side 2048 that is 8192
    // bytes; for side 8 it is 0, and no comment is added.
    for (size_t bytes = size_t(side) * size_t(side) / 512; bytes > 0; bytes -= std::min(bytes, comment.size()))
        stream.insert(2, comment);
    // The stream goes behind a fresh 8-bit header of side x side, not the 64 x 64 one it was
    // encoded under.
    saveWithStream(*header8(p, z, side, side), path, xfer, withEmptyScans(stream, scans));
}

void writeScanCutShort(const std::string& path, const Phantom& p, int z, Codec codec)
{
    auto file = blankSlice(p, z, kScanCutSide, kScanCutSide);
    const E_TransferSyntax xfer = encodeSlice(*file->getDataset(), codec);
    const std::string stream = pixelSequenceOf(*file->getDataset()).fragments.at(0);
    const std::vector<JpegSegment> segments = headerSegments(stream);
    const JpegSegment* sos = findSegment(segments, 0xDA);
    if (!sos || sos->end() + kScanCutBytes + 2 > stream.size()) throw std::runtime_error("no scan to cut");
    // This keeps the SOS header plus kScanCutBytes of scan data. The check above requires two more
    // bytes, so the cut always drops part of the scan.
    std::string cut = stream.substr(0, sos->end() + kScanCutBytes);
    // No marker cut in two.
    if (static_cast<uint8_t>(cut.back()) == 0xFF) cut.pop_back();
    // EOI follows the cut, so the stream ends cleanly while its scan is short.
    saveWithStream(*file, path, xfer, cut + "\xFF\xD9");
}

void writeScansOfOneComponent(const std::string& path, const Phantom& p, int z)
{
    auto grey = blankSlice(p, z, kManyScansSide, kManyScansSide);
    // The stream is a grey baseline encode, so its one scan codes one component.
    const E_TransferSyntax xfer = encodeSlice(*grey->getDataset(), Codec::JpegBaseline);
    const std::string stream = pixelSequenceOf(*grey->getDataset()).fragments.at(0);
    auto file = header8(p, z, kManyScansSide, kManyScansSide);
    DcmDataset* ds = file->getDataset();
    ds->putAndInsertUint16(DCM_SamplesPerPixel, 3);
    ds->putAndInsertString(DCM_PhotometricInterpretation, "RGB");
    ds->putAndInsertUint16(DCM_PlanarConfiguration, 0);
    const std::string colour = withFrameHeader(stream, kSof0, 8, kManyScansSide, kManyScansSide, 3);
    // The encoder's one scan plus kManyScans added scans gives the 20001 scans of the first
    // component.
    saveWithStream(*file, path, xfer, withEmptyScans(colour, kManyScans));
}

void writePackedFrames(const std::string& path, const Phantom& p, int z, int side, int frames)
{
    auto file = bitFramesHeader(p, z, side, frames);
    const Uint8 two[2] = {0, 0};
    file->getDataset()->putAndInsertUint8Array(DCM_PixelData, two, 2);
    saveFile(*file, path);
    // The byte count is the bit count rounded up to whole bytes and then to even. For example,
    // side 10 and one frame give 100 bits, which is 13 bytes and then 14.
    const uint64_t bytes = (uint64_t(side) * uint64_t(side) * uint64_t(frames) + 7) / 8;
    // The file is saved with two placeholder bytes, and growPixelData then extends the pixel data
    // to the full count.
    growPixelData(path, static_cast<uint32_t>(bytes + bytes % 2));
}

void writeBlankJpegLs8(const std::string& path, const Phantom& p, int z, int side)
{
    saveWithStream(*header8(p, z, side, side), path, EXS_JPEGLSLossless, blankJpegLsStream(side, side));
}

void writeZeroSlice16(const std::string& path, const Phantom& p, int z, int side)
{
    saveFile(*sliceHeader(p, z, side, side), path);
    // The pixel data is grown to 2 bytes per sample; at side 16384 that is 536870912 bytes, 512
    // MiB.
    growPixelData(path, static_cast<uint32_t>(uint64_t(side) * uint64_t(side) * 2));
}

void writeEmptyFragments(const std::string& path, const Phantom& p, int z, int count)
{
    auto file = phantomSlice(p, z);
    const E_TransferSyntax xfer = encodeSlice(*file->getDataset(), Codec::JpegLossless);
    const std::string stream = evenLength(pixelSequenceOf(*file->getDataset()).fragments.at(0));
    // half is rounded down to even, so both pieces keep even lengths. A 1002-byte stream splits
    // into 500 and 502.
    const size_t half = (stream.size() / 2) & ~size_t(1);
    Fragments fragments{stream.substr(0, half)};
    // The frame is the first piece, count empty fragments, then the second piece: count + 2
    // fragments in all.
    fragments.insert(fragments.end(), size_t(count), std::string());
    fragments.push_back(stream.substr(half));
    putFrames(*file->getDataset(), xfer, {fragments}, true);
    const OFCondition c = file->saveFile(path.c_str(), xfer);
    if (c.bad()) throw std::runtime_error(std::string("cannot save: ") + c.text());
}

std::vector<HostileFile> hostileFiles()
{
    // Each helper binds its extra arguments, so every row's writer takes the shared path, phantom
    // and slice.
    const auto bigger = [](BiggerStream kind) {
        return [kind](const std::string& path, const Phantom& p, int z) { writeStreamBiggerThanHeader(path, p, z, kind); };
    };
    const auto emptyScans = [](int side, int scans) {
        return [side, scans](const std::string& path, const Phantom& p, int z) { writeEmptyScans(path, p, z, side, scans); };
    };
    const auto cutShort = [](Codec codec) {
        return [codec](const std::string& path, const Phantom& p, int z) { writeScanCutShort(path, p, z, codec); };
    };
    const auto nested = [](E_TransferSyntax syntax, bool defined) {
        return [syntax, defined](const std::string& path, const Phantom& p, int z) {
            writeNestedSequences(path, p, z, {syntax, defined, kHostileNesting, NestedSequence::PrivateMap});
        };
    };
    const auto zeros = [](uint64_t bytes, bool dicm) {
        // The zero files take neither the phantom nor the slice.
        return [bytes, dicm](const std::string& path, const Phantom&, int) { writeZeros(path, bytes, dicm); };
    };
    // Each row gives the name, the writer, indexed, strict and large, then reads where it is set;
    // reads is false where a row omits it.
    return {
        {"RLE offset past the fragment", writeRleOffsetPastFragment, true, true, false},
        {"JPEG TEM for DQT", writeJpegTemForDqt, true, true, false},
        {"huge declared image", writeHugeDeclaredImage, true, false, false},  // rows and columns differ
        {"huge meta element", [](const std::string& path, const Phantom&, int) { writeHugeMetaElement(path); }, false,
         false, false},
        {"JPEG lossless, endless bit depth scan",
         [](const std::string& path, const Phantom& p, int z) { writeEndlessBitDepthScan(path, p, z, Codec::JpegLossless); },
         true, true, false},
        {"JPEG baseline, endless bit depth scan",
         [](const std::string& path, const Phantom& p, int z) { writeEndlessBitDepthScan(path, p, z, Codec::JpegBaseline); },
         true, true, false},
        {"size that wraps", writeWrappingSize, true, true, false},
        {"16384 x 16384 from 1 MiB",
         [](const std::string& path, const Phantom& p, int z) {
             writeUnderfilledImage(path, p, z, kUnderfilledSide, kUnderfilledBytes);
         },
         true, true, false},
        {"baseline stream of 20000 x 20000 x 3, one scanned", bigger(BiggerStream::BaselineThreeComponents), true, true,
         false},
        {"progressive stream of 20000 x 20000", bigger(BiggerStream::Progressive), true, true, false},
        {"lossless stream of 20000 x 20000 x 2, one scanned", bigger(BiggerStream::LosslessTwoComponents), true, true,
         false},
        {"240-row stream in a 256 x 256 header", writeStreamSmallerThanHeader, true, true, false},
        {"2048 x 2048 progressive, 20000 empty scans", emptyScans(kManyScansSide, kManyScans), true, true, false},
        {"8 x 8 progressive, 1000000 empty scans", emptyScans(8, 1000000), true, true, false},
        {"8192 x 8192 progressive, 400 empty scans", emptyScans(8192, 400), true, true, false},
        {"baseline 2048 x 2048 from 1 kB", cutShort(Codec::JpegBaseline), true, true, false},
        {"lossless 2048 x 2048 from 1 kB", cutShort(Codec::JpegLossless), true, true, false},
        {"RGB 2048 x 2048 baseline, 20001 scans of one component", writeScansOfOneComponent, true, true, false},
        {"uncompressed 16384 x 16384 (512 MiB)",
         [](const std::string& path, const Phantom& p, int z) { writeZeroSlice16(path, p, z, kBeyondLimitSide); }, true,
         true, true},
        {"blank 16384 x 16384 JPEG-LS",
         [](const std::string& path, const Phantom& p, int z) { writeBlankJpegLs8(path, p, z, kBeyondLimitSide); }, true,
         true, false},
        // DicomImage loads the whole pixel value for an overlay in its unused
        // bits, and Overlay Data and LUT Data whole.
        {"overlay in bit 15 of 1.5 GiB of frames",
         [](const std::string& path, const Phantom& p, int z) {
             // This is the number of 16-bit frames of rows x cols that make up kHugeValueBytes. A
             // 64 x 64 frame is 8192 bytes.
             writeOverlayInFrames(path, p, z, 1, long(kHugeValueBytes / (uint64_t(p.rows) * uint64_t(p.cols) * 2)));
         },
         true, true, true, true},
        {"Overlay Data of 1.5 GiB for 64 x 64",
         [](const std::string& path, const Phantom& p, int z) { writeOverlayData(path, p, z, kHugeValueBytes); }, true,
         true, true, true},
        {"LUT Data of 1.5 GiB for 4096 entries",
         [](const std::string& path, const Phantom& p, int z) { writeModalityLut(path, p, z, kHugeValueBytes); }, true,
         true, true},
        {"JPEG lossless, 120000 empty fragments",
         [](const std::string& path, const Phantom& p, int z) { writeEmptyFragments(path, p, z, kEmptyFragments); },
         true, true, false, true},
        // The structure of the file, before any pixel data or after it: passed
        // by length (a position longer than the bound counts as missing).
        {"10000 nested sequences, explicit VR little endian, undefined lengths",
         nested(EXS_LittleEndianExplicit, false), true, true, false, true},
        {"10000 nested sequences, explicit VR little endian, defined lengths", nested(EXS_LittleEndianExplicit, true),
         true, true, false, true},
        {"10000 nested sequences, implicit VR, undefined lengths", nested(EXS_LittleEndianImplicit, false), true, true,
         false, true},
        {"10000 nested sequences, implicit VR, defined lengths", nested(EXS_LittleEndianImplicit, true), true, true,
         false, true},
        {"10000 nested sequences, explicit VR big endian, undefined lengths", nested(EXS_BigEndianExplicit, false),
         true, true, false, true},
        {"10000 nested sequences, explicit VR big endian, defined lengths", nested(EXS_BigEndianExplicit, true), true,
         true, false, true},
        {"deflated: 2 GiB of zeros in 2 MB", writeDeflateBomb, true, true, false, true},
        {"ImagePositionPatient of 1.5 GiB, implicit VR", writeHugeImagePosition, true, false, true, true},
        // No data set the read can take.
        {"64 MiB of zeros", zeros(kZeroFileBytes, false), false, false, true},
        {"64 MiB of zeros after DICM", zeros(kZeroFileBytes, true), false, false, true},
        {"4 GiB of zeros after DICM", zeros(kHugeZeroFileBytes, true), false, false, true},
    };
}

}  // namespace dicomfx
