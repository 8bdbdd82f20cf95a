// The canonical data set stands for the file: for every legal fixture (the
// phantom in every codec and layout the reader takes, the legal but unusual
// files, the faults of form real writers make), the record, the descriptive
// strings, the samples and their range that the reader takes from it are
// those that DCMTK's own parse of the whole file gives. And what DCMTK parses
// holds nothing but the kept elements and frame 0.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmimgle/dcmimage.h>

#include "array_samples.h"
#include "dcmtk_log_level.h"
#include "dicom_legal_files.h"
#include "dicom_reference.h"
#include "dicom_test_util.h"
#include "dicom_unusual.h"

using namespace dicomfx;
using namespace dicomtest;

namespace {
std::string dumped(const varRef& record)
{
    testing::internal::CaptureStdout();
    record.dump("");
    return testing::internal::GetCapturedStdout();
}

std::string stringsOf(const DescriptiveStrings& strings)
{
    std::string out;
    for (const auto& [key, value] : strings) out += std::string(key) + "=" + value + "\n";
    return out;
}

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

Taken readersOwn(const std::string& path, std::vector<uint16_t>& samples)
{
    varRef record;
    record.create(tNameSpace);
    std::optional<int> announce;
    HeaderExtras extras;
    readHeaderAttributes(path, false, false, record, announce, &extras);
    const auto slice = decodeSlice(path, nullptr, true);
    Taken t{dumped(record), slice->descriptive ? stringsOf(*slice->descriptive) : ""};
    if (slice->ok) {
        samples = samplesOf(slice->data);
        t.vmin = slice->vmin;
        t.vmax = slice->vmax;
    }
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
        std::vector<uint16_t> samples;
        const Taken reader = readersOwn(path, samples);
        EXPECT_EQ(reader.record, dcmtk.record);
        EXPECT_EQ(reader.strings, dcmtk.strings);
        const std::vector<uint16_t> reference = dcmtkFrame0(frame, true);
        EXPECT_TRUE(samples == reference) << samples.size() << " samples, " << reference.size() << " in DCMTK's";
        if (!reference.empty()) {
            EXPECT_EQ(reader.vmin, dcmtk.vmin);
            EXPECT_EQ(reader.vmax, dcmtk.vmax);
        }
    }
}

// What DCMTK parses: the kept elements in ascending order, and frame 0 alone,
// its fragments joined after an empty offset table, Number of Frames 1; no
// private element, and none of the file's own meta header but the syntax.
TEST(CanonicalDataSet, HoldsTheKeptElementsAndFrame0Alone)
{
    TempDir dir;
    writeJpegFramesInFragments(dir / "frames.dcm", true);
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
