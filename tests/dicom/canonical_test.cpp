// The canonical data set stands for the file: for every legal fixture (the
// phantom in every codec and layout the reader takes, the legal but unusual
// files, the faults of form real writers make), the record, the descriptive
// strings, the samples and their range that the reader takes from it are
// those that DCMTK's own parse of the whole file gives. And what DCMTK parses
// holds nothing but the kept elements and frame 0.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmimgle/dcmimage.h>

#include "array_samples.h"
#include "dcmtk_log_level.h"
#include "dicom_legal_files.h"
#include "dicom_reference.h"
#include "dicom_structure_files.h"
#include "dicom_test_util.h"
#include "dicom_unusual.h"
#include "file_bytes.h"
#include "reader_takes.h"
#include "slice_file.h"

using namespace dicomfx;
using namespace dicomtest;

namespace {
// The record, descriptive strings and range the reader takes from a header
// DCMTK holds (for DCMTK's own parse: the whole file).
struct Taken {
    std::string record;
    std::string strings;
    double vmin = 0, vmax = 0;
};

Taken takenFrom(DcmDataset& header)
{
    varRef record;
    record.create(tNameSpace);
    std::optional<int> announce;
    recordHeaderAttributes(header, false, false, record, announce);
    return {dumped(record), stringsOf(descriptiveStrings(header))};
}

// DCMTK's own parse of the file; the range of `frame`'s decode.
Taken dcmtksOwn(const std::string& path, const std::string& frame)
{
    DcmFileFormat file;
    if (file.loadFile(path.c_str()).bad()) return {};
    Taken t = takenFrom(*file.getDataset());
    DcmFileFormat decoded;
    if (decoded.loadFile(frame.c_str()).bad()) return t;
    const DicomImage image(&decoded, EXS_Unknown, CIF_UsePartialAccessToPixelData, 0, 1);
    if (image.getStatus() == EIS_Normal && image.isMonochrome()) image.getMinMaxValues(t.vmin, t.vmax, 1);
    return t;
}

}  // namespace

TEST(CanonicalDataSet, GivesWhatDcmtksParseOfTheFileGives)
{
    const ScopedDcmtkLogLevel quiet(OFLogger::ERROR_LOG_LEVEL);
    TempDir dir;
    for (const LegalFile& f : legalFiles()) {
        SCOPED_TRACE(f.name);
        const std::string path = dir / "f.dcm";
        f.write(path);
        std::string frame = path;
        if (f.sameFrame) f.sameFrame(frame = dir / "same frame.dcm");
        const Taken dcmtk = dcmtksOwn(path, frame);
        ASSERT_FALSE(dcmtk.record.empty());
        const ReaderTakes reader = readerTakes(path);
        EXPECT_EQ(reader.record, dcmtk.record);
        EXPECT_EQ(reader.strings, dcmtk.strings);
        const std::vector<uint16_t> reference = dcmtkFrame0(frame, true);
        EXPECT_TRUE(reader.samples == reference)
            << reader.samples.size() << " samples, " << reference.size() << " in DCMTK's";
        if (!reference.empty()) {
            EXPECT_EQ(reader.vmin, dcmtk.vmin);
            EXPECT_EQ(reader.vmax, dcmtk.vmax);
        }
    }
}

namespace {

// The tags of the elements that stand in the data set of explicit VR little
// endian bytes from `at` on (a sequence's items passed), in their order.
std::vector<uint32_t> topLevelTags(const std::string& b, size_t at)
{
    std::vector<uint32_t> tags;
    int depth = 0;
    while (at + 8 <= b.size()) {
        const uint32_t tag = uint32_t(le16(b, at)) << 16 | le16(b, at + 2);
        if (tag >> 16 == 0xFFFE) {  // an item or a delimiter: its content follows
            depth -= tag == 0xFFFEE0DD;
            at += 8;
            continue;
        }
        const std::string vr = b.substr(at + 4, 2);
        const bool longLength = std::string("OB OD OF OL OV OW SQ SV UC UN UR UT UV").find(vr) != std::string::npos;
        const uint32_t length = longLength ? le32(b, at + 8) : le16(b, at + 6);
        at += longLength ? 12 : 8;
        if (depth == 0) tags.push_back(tag);
        if (length == 0xFFFFFFFFu) ++depth;
        else at += length;
    }
    return tags;
}

}  // namespace

// What DCMTK parses: the kept elements in ascending order in the canonical
// bytes (the file holds Series Number after the image pixel module), and
// frame 0 alone, its fragments joined after an empty offset table, Number of
// Frames 1; no private element, and none of the file's own meta header but
// the syntax.
TEST(CanonicalDataSet, HoldsTheKeptElementsAndFrame0Alone)
{
    TempDir dir;
    writeJpegFramesInFragments(dir / "frames.dcm", true);
    {
        // Series Number moved before the pixel data, a private creator and
        // element beside it.
        std::string b = readFile(dir / "frames.dcm");
        const size_t series = b.find(explicitElement(0x0020, 0x0011, "IS", "").substr(0, 6), 132);
        ASSERT_NE(series, std::string::npos);
        const std::string moved = b.substr(series, 8 + le16(b, series + 6));
        b.erase(series, moved.size());
        const size_t pixels = b.rfind(std::string("\xE0\x7F\x10\x00OB", 6));
        ASSERT_NE(pixels, std::string::npos);
        const std::string added =
            moved + explicitElement(0x0009, 0x0010, "LO", "VOLMESH ") + explicitElement(0x0009, 0x1001, "LO", "private ");
        b.insert(pixels, added);
        writeFile(dir / "frames.dcm", b);
        const std::vector<uint32_t> fileTags = topLevelTags(b.substr(0, pixels + added.size()), 132);
        ASSERT_FALSE(std::is_sorted(fileTags.begin(), fileTags.end()));
        ASSERT_EQ(std::count(fileTags.begin(), fileTags.end(), 0x00091001u), 1);
    }
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile((dir / "frames.dcm").c_str()).good());
    DcmPixelSequence* original = nullptr;
    {
        DcmElement* e = nullptr;
        ASSERT_TRUE(file.getDataset()->findAndGetElement(DCM_PixelData, e).good());
        const DcmRepresentationParameter* parameter = nullptr;
        E_TransferSyntax xfer = EXS_Unknown;
        static_cast<DcmPixelData*>(e)->getOriginalRepresentationKey(xfer, parameter);
        ASSERT_TRUE(static_cast<DcmPixelData*>(e)->getEncapsulatedRepresentation(xfer, parameter, original).good());
    }
    // Frame 0: the fragments before the second entry of the offset table.
    std::string frame0;
    {
        DcmPixelItem* table = nullptr;
        original->getItem(table, 0);
        Uint8* entries = nullptr;
        table->getUint8Array(entries);
        const uint32_t second = uint32_t(entries[4]) | uint32_t(entries[5]) << 8 | uint32_t(entries[6]) << 16 |
                                uint32_t(entries[7]) << 24;
        uint32_t at = 0;
        for (unsigned long k = 1; at < second; ++k) {
            DcmPixelItem* fragment = nullptr;
            original->getItem(fragment, k);
            Uint8* bytes = nullptr;
            fragment->getUint8Array(bytes);
            frame0.append(reinterpret_cast<const char*>(bytes), fragment->getLength());
            at += fragment->getLength() + 8;
        }
    }

    // The canonical bytes: the meta header of the syntax alone, then the
    // kept elements in ascending order, none private.
    SliceFile slice(dir / "frames.dcm");
    std::string reason;
    ASSERT_TRUE(slice.readHeader(reason)) << reason;
    const std::string head = canonicalHead(slice.walked());
    ASSERT_EQ(head.substr(128, 4), "DICM");
    const std::vector<uint32_t> headTags = topLevelTags(head, 132);
    ASSERT_GT(headTags.size(), 3u);
    EXPECT_GT(headTags[3] >> 16, 2u);
    EXPECT_EQ(std::vector<uint32_t>(headTags.begin(), headTags.begin() + 3),
              (std::vector<uint32_t>{0x00020000, 0x00020001, 0x00020010}));
    EXPECT_TRUE(std::adjacent_find(headTags.begin(), headTags.end(), std::greater_equal<uint32_t>()) == headTags.end());
    EXPECT_TRUE(std::count(headTags.begin(), headTags.end(), 0x00200011u) == 1);
    for (const uint32_t tag : headTags) EXPECT_EQ((tag >> 16) % 2, 0u) << std::hex << tag;
    EXPECT_EQ(head.find("VOLMESH"), std::string::npos);
    OFString instance, implementation;
    ASSERT_TRUE(file.getMetaInfo()->findAndGetOFString(DCM_MediaStorageSOPInstanceUID, instance).good());
    ASSERT_TRUE(file.getMetaInfo()->findAndGetOFString(DCM_ImplementationVersionName, implementation).good());
    EXPECT_EQ(head.find(instance.c_str()), std::string::npos);
    EXPECT_EQ(head.find(implementation.c_str()), std::string::npos);

    DcmFileFormat canonical;
    ASSERT_TRUE(loadSliceFrame(dir / "frames.dcm", canonical));
    DcmDataset& ds = *canonical.getDataset();
    std::vector<DcmTagKey> tags;
    for (DcmObject* obj = ds.nextInContainer(nullptr); obj; obj = ds.nextInContainer(obj)) tags.push_back(obj->getTag());
    EXPECT_TRUE(std::is_sorted(tags.begin(), tags.end()));
    for (const DcmTagKey& tag : tags) {
        EXPECT_TRUE(tag.getGroup() % 2 == 0) << tag.toString();
        EXPECT_TRUE(tag != DCM_SOPInstanceUID && tag != DCM_PatientName) << tag.toString();
    }
    OFString series, fileSeries;
    ASSERT_TRUE(ds.findAndGetOFString(DCM_SeriesNumber, series).good());
    ASSERT_TRUE(file.getDataset()->findAndGetOFString(DCM_SeriesNumber, fileSeries).good());
    EXPECT_EQ(series, fileSeries);
    OFString frames;
    ASSERT_TRUE(ds.findAndGetOFString(DCM_NumberOfFrames, frames).good());
    EXPECT_EQ(frames, "1");
    DcmElement* e = nullptr;
    ASSERT_TRUE(ds.findAndGetElement(DCM_PixelData, e).good());
    DcmPixelSequence* sequence = nullptr;
    const DcmRepresentationParameter* parameter = nullptr;
    E_TransferSyntax xfer = EXS_Unknown;
    static_cast<DcmPixelData*>(e)->getOriginalRepresentationKey(xfer, parameter);
    ASSERT_TRUE(static_cast<DcmPixelData*>(e)->getEncapsulatedRepresentation(xfer, parameter, sequence).good());
    ASSERT_EQ(sequence->card(), 2u);
    DcmPixelItem* table = nullptr;
    DcmPixelItem* joined = nullptr;
    sequence->getItem(table, 0);
    sequence->getItem(joined, 1);
    EXPECT_EQ(table->getLength(), 0u);
    Uint8* bytes = nullptr;
    joined->getUint8Array(bytes);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), joined->getLength()), frame0);
}
