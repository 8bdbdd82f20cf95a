// The reader decodes a slice along with its header, from where its header said
// the samples lie, or from the file alone. Every way must give the volume that
// DicomImage gives file by file, in instance order.
#include <gtest/gtest.h>

#include <filesystem>

#include "dicom_test_util.h"
#include "slice_decoder.h"
#include "slice_file.h"
#include "slice_routes.h"
#include "slice_source.h"
#include "step_factories.h"

using namespace dicomfx;
using namespace dicomtest;

namespace {
struct Volume {
    std::string error;
    std::vector<varRef> slices;
    varRef head;
};

Volume readVolume(varRef req)
{
    const ReadRun run(std::move(req));
    Volume v;
    v.error = run.error;
    for (const varRef& e : run.sink.events) {
        if (e["eventType"].rInt() == STEP_DATA) v.slices.push_back(e);
        if (e["eventType"].rInt() == STEP_HEAD && !v.head.isSet()) v.head = e;
    }
    return v;
}

// Every slice as DicomImage reads its file.
void expectAsDicomImage(const Volume& v, size_t count)
{
    ASSERT_EQ(v.error, "");
    ASSERT_EQ(v.slices.size(), count);
    for (size_t z = 0; z < count; ++z) {
        const varRef& im = v.slices[z];
        const auto expected = decodeSliceWithDicomImage(im["fullpath"].rString());
        ASSERT_TRUE(expected->ok);
        EXPECT_EQ(im["vmin"].rDouble(), expected->vmin);
        EXPECT_EQ(im["vmax"].rDouble(), expected->vmax);
        const cArray& a = im["data"].rCa();
        ASSERT_EQ(a.width, expected->width);
        ASSERT_EQ(a.height, expected->height);
        const size_t n = size_t(a.width) * size_t(a.height);
        const unsigned short* got = a.ptr<unsigned short>();
        const unsigned short* want = expected->data.ptr<unsigned short>();
        for (size_t k = 0; k < n; ++k) ASSERT_EQ(got[k], want[k]) << "slice " << z << " sample " << k;
        if (z > 0) {
            EXPECT_LT(v.slices[z - 1]["InstanceNumber"].rInt(), im["InstanceNumber"].rInt());
        }
    }
}
}  // namespace

TEST(DicomReaderVolume, EveryWayOfDecodingGivesDicomImagesVolume)
{
    struct Case {
        const char* name;
        int bits;
        bool isSigned;
        double slope, intercept;
        const char* photometric;
        Codec codec;
    };
    const Case cases[] = {
        {"CT", 12, false, 1, -1024, "MONOCHROME2", Codec::Raw},
        {"CT, JPEG lossless", 12, false, 1, -1024, "MONOCHROME2", Codec::JpegLossless},
        {"signed", 16, true, 1, 0, "MONOCHROME2", Codec::Raw},
        {"signed, JPEG lossless", 16, true, 1, 0, "MONOCHROME2", Codec::JpegLossless},
        {"rescale", 12, false, 2, -1024, "MONOCHROME2", Codec::Raw},
        {"fraction rescale", 12, false, 0.5, -1024.5, "MONOCHROME2", Codec::Raw},
        {"MONOCHROME1", 12, false, 1, -1024, "MONOCHROME1", Codec::Raw},
        {"MONOCHROME1, JPEG lossless", 12, false, 1, -1024, "MONOCHROME1", Codec::JpegLossless},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A second series sorted first by its file names makes entry 2 the phantom.
        TempDir dir;
        Phantom other;
        other.rows = other.cols = 8;
        other.slices = 2;
        other.seriesNumber = 9;
        other.namePrefix = "a";
        writePhantomSeries(dir / "a", other);
        Phantom p = storedLayout(48, 48, 9, c.bits, c.isSigned, c.slope, c.intercept);
        p.namePrefix = "b";
        std::filesystem::create_directories(dir / "b");
        for (int z = 0; z < p.slices; ++z) {
            auto file = phantomSlice(p, z);
            file->getDataset()->putAndInsertString(DCM_PhotometricInterpretation, c.photometric);
            saveSlice(*file, dir / ("b/" + sliceFileName(p, z)), c.codec);
        }

        // The first series of a fresh read: decoded along with the headers.
        const Volume first = readVolume(request(dir / "b"));
        expectAsDicomImage(first, 9);
        // Another series than the first: decoded after the index.
        const Volume second = readVolume(request(dir.path(), 0, 2));
        expectAsDicomImage(second, 9);
        // From a cached index: every file read anew.
        varRef cached = request(dir.path(), 0, 2);
        cached.add("root", second.head["root"].rNs());
        expectAsDicomImage(readVolume(cached), 9);
    }
}

TEST(DicomReaderVolume, AFileChangedAfterItsHeaderWasReadIsReadAnew)
{
    TempDir dir;
    Phantom p;
    p.rows = p.cols = 64;
    const std::string path = dir / "slice.dcm";
    writeSlice(path, p, 0);

    SliceFile file(path);
    std::string reason;
    ASSERT_TRUE(file.readHeader(reason)) << reason;
    SliceSource source;
    ASSERT_TRUE(describeSliceSource(file, source));
    DecodedSlice direct;
    ASSERT_TRUE(readSliceSource(path, source, direct));
    EXPECT_EQ(direct.data.ptr<unsigned short>()[0], expectedSample(p, 0, 0, 0));

    // Another slice with more text in front of its samples: the noted place is wrong now.
    writeSlice(path, p, 1, setTag(DCM_StudyDescription, "a description long enough to move the samples"));
    DecodedSlice stale;
    EXPECT_FALSE(readSliceSource(path, source, stale));
    const auto fresh = decodeSlice(path, &source);
    ASSERT_TRUE(fresh->ok);
    for (int k = 0; k < 64 * 64; ++k) ASSERT_EQ(fresh->data.ptr<unsigned short>()[k], expectedSample(p, k % 64, k / 64, 1));
}

namespace {
struct PlaceCase {
    const char* name;
    int size;
    Codec codec;
    bool inPlace;
};
}  // namespace

TEST(DicomReaderVolume, OnlyLittleEndianUncompressedSamplesAreReadInPlace)
{
    // Compressed samples need their codec, big-endian ones a swap.
    const PlaceCase cases[] = {{"raw", 64, Codec::Raw, true}, {"small raw", 8, Codec::Raw, true},
                               {"big endian", 64, Codec::RawBigEndian, false},
                               {"JPEG lossless", 64, Codec::JpegLossless, false}};
    TempDir dir;
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        Phantom p;
        p.rows = p.cols = c.size;
        const std::string path = dir / (std::string(c.name) + ".dcm");
        saveSlice(*phantomSlice(p, 0), path, c.codec);
        SliceFile file(path);
        std::string reason;
        ASSERT_TRUE(file.readHeader(reason)) << reason;
        SliceSource source;
        EXPECT_EQ(describeSliceSource(file, source), c.inPlace);
    }
}

TEST(DicomReaderVolume, AFirstSeriesErasedByTheStrictChecksLeavesTheNextOneWhole)
{
    // The single slice of series 7 comes first in file order and is decoded with
    // its header; the strict checks then erase its series and entry 1 is series 3.
    TempDir dir;
    Phantom lone = storedLayout(48, 48, 1, 12, false, 1, -1024);
    lone.seriesNumber = 7;
    lone.namePrefix = "a";
    writePhantomSeries(dir.path(), lone);
    Phantom p = storedLayout(48, 48, 5, 12, false, 1, -1024);
    p.seriesNumber = 3;
    p.namePrefix = "b";
    writePhantomSeries(dir.path(), p);

    const Volume v = readVolume(request(dir.path(), 1, 1));
    expectAsDicomImage(v, 5);
    for (const varRef& im : v.slices) EXPECT_EQ(im["SeriesNumber"].rInt(), 3);
}

TEST(DicomReaderVolume, ASeriesBeyondTheDecodeAheadBudgetIsReadWhole)
{
    // Three slices' worth decoded with the headers, the rest while sending.
    for (Codec codec : {Codec::Raw, Codec::JpegLossless}) {
        SCOPED_TRACE(static_cast<int>(codec));
        TempDir dir;
        Phantom p = storedLayout(48, 48, 12, 12, false, 1, -1024);
        p.codec = codec;
        writePhantomSeries(dir.path(), p);
        CollectSink sink;
        testing::internal::CaptureStdout();
        {
            DicomReader1 reader;
            reader.decodeAheadBytes = 3 * 48 * 48 * 2;
            reader.setNext(&sink);
            varRef req = request(dir.path(), 1, 1);
            reader.process(req);
        }
        testing::internal::GetCapturedStdout();
        Volume v;
        for (const varRef& e : sink.events)
            if (e["eventType"].rInt() == STEP_DATA) v.slices.push_back(e);
        expectAsDicomImage(v, 12);
    }
}

TEST(DicomReaderVolume, TheDecodeAheadBudgetIsNeverOverdrawn)
{
    std::atomic<int64_t> budget{10};
    EXPECT_TRUE(takeFromBudget(budget, 4));
    EXPECT_TRUE(takeFromBudget(budget, 6));
    EXPECT_FALSE(takeFromBudget(budget, 1));
    EXPECT_EQ(budget.load(), 0);
}
