#include "dicom_hostile.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "jpeg_segments.h"

namespace dicomfx {
namespace {
std::string element16(uint16_t group, uint16_t elem, const char* vr, const std::string& value)
{
    std::string e;
    for (uint16_t v : {group, elem}) e += {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    e += vr;
    e += {static_cast<char>(value.size() & 0xFF), static_cast<char>(value.size() >> 8)};
    return e + value;
}
}  // namespace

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
    const size_t dqt = b.find("\xFF\xDB", firstFragment(b).at);
    if (dqt == std::string::npos) throw std::runtime_error("no DQT marker");
    b[dqt + 1] = '\x01';
    writeFile(path, b);
}

void writeHugeDeclaredImage(const std::string& path, const Phantom& p, int z)
{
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
    std::string b(128, '\0');
    b += "DICM";
    b += element16(0x0002, 0x0010, "UI", std::string("1.2.840.10008.1.2.4.70", 22));
    b += std::string("\x02\x00\x01\x00OB\0\0", 8);
    b += std::string("\x00\x00\x00\xD6", 4);  // 0xD6000000 bytes declared
    b.resize(175, '\x01');
    writeFile(path, b);
}

void writeEndlessBitDepthScan(const std::string& path, const Phantom& p, int z, Codec codec)
{
    Phantom jpeg = p;
    if (codec == Codec::JpegBaseline) storeIn8Bits(jpeg);
    saveSlice(*phantomSlice(jpeg, z), path, codec);
    std::string b = readFile(path);
    const Span f = firstFragment(b);
    const std::vector<JpegSegment> segments = headerSegments(b.substr(f.at, f.size));
    const JpegSegment* sof = findSegment(segments, codec == Codec::JpegBaseline ? 0xC0 : 0xC3);
    const JpegSegment* sos = findSegment(segments, 0xDA);
    if (!sof || !sos || sos->end() + 2 > f.size) throw std::runtime_error("no frame header or scan");
    b[f.at + sof->at + 1] = '\xF7';
    b.replace(f.at + sos->end(), 2, "\xFF\x01");
    writeFile(path, b);
}

namespace {
void saveFile(DcmFileFormat& file, const std::string& path)
{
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
    putPixelData(*ds, std::vector<unsigned short>(kWrapBytes / 2, 0x0400), 16);
    saveFile(*file, path);
}

void writeUnderfilledImage(const std::string& path, const Phantom& p, int z, int side, uint32_t bytes)
{
    Phantom large = p;
    storeIn8Bits(large);
    large.rows = large.cols = side;
    Phantom small = large;
    small.rows = small.cols = 1;
    const auto file = phantomSlice(small, z);
    DcmDataset* ds = file->getDataset();
    ds->putAndInsertUint16(DCM_Rows, static_cast<Uint16>(side));
    ds->putAndInsertUint16(DCM_Columns, static_cast<Uint16>(side));
    std::vector<unsigned short> samples(bytes);
    for (uint32_t i = 0; i < bytes; ++i)
        samples[i] = static_cast<unsigned short>(storedValue(large, int(i % uint32_t(side)), int(i / uint32_t(side)), z));
    putPixelData(*ds, samples, 8);
    saveFile(*file, path);
}

std::vector<std::string> writeUnderfilledSeries(const std::string& dir, const Phantom& p)
{
    std::filesystem::create_directories(dir);
    Phantom series = p;
    series.slices = kUnderfilledSeriesSlices;
    std::vector<std::string> paths;
    for (int z = 0; z < series.slices; ++z) {
        paths.push_back(dir + "/" + sliceFileName(series, z));
        writeUnderfilledImage(paths.back(), series, z, kUnderfilledSeriesSide, kUnderfilledSeriesBytes);
    }
    return paths;
}

std::vector<HostileFile> hostileFiles()
{
    return {
        {"RLE offset past the fragment", writeRleOffsetPastFragment, true, true},
        {"JPEG TEM for DQT", writeJpegTemForDqt, true, true},
        {"huge declared image", writeHugeDeclaredImage, true, false},  // rows and columns differ
        {"huge meta element", [](const std::string& path, const Phantom&, int) { writeHugeMetaElement(path); }, false,
         false},
        {"JPEG lossless, endless bit depth scan",
         [](const std::string& path, const Phantom& p, int z) { writeEndlessBitDepthScan(path, p, z, Codec::JpegLossless); },
         true, true},
        {"JPEG baseline, endless bit depth scan",
         [](const std::string& path, const Phantom& p, int z) { writeEndlessBitDepthScan(path, p, z, Codec::JpegBaseline); },
         true, true},
        {"size that wraps", writeWrappingSize, true, true},
        {"16384 x 16384 from 1 MiB",
         [](const std::string& path, const Phantom& p, int z) {
             writeUnderfilledImage(path, p, z, kUnderfilledSide, kUnderfilledBytes);
         },
         true, true},
    };
}


}  // namespace dicomfx
