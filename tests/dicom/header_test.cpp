/*
 * Exercises DicomReader1::readHeader and readHeaderAttributes on phantom slices edited one tag at
 * a time, comparing the verdicts of a strict read (reject set) and a non-strict one and the record
 * each keeps. Rejected reads must leave the record empty, accepted non-strict reads are checked
 * field by field, and the reader's stdout log and BoxLog status text are matched exactly.
 * readHeaderAttributes is also run with HeaderExtras that decode the pixels during the header
 * read, which must leave the record dump unchanged and give DicomImage's samples. The last test
 * runs header loading and checkTakes in a forked child under ForkLimits on files whose declared
 * lengths run past their end.
 */
#include <algorithm>
#include <atomic>
#include <optional>

#include <gtest/gtest.h>

#include "dicom_hostile.h"
#include "dicom_test_util.h"
#include "forked_run.h"
#include "slice_decoder.h"

using namespace dicomfx;
using namespace dicomtest;

namespace {
// One header edit with the verdicts expected from strict and non-strict reads, plus optional
// checks on the non-strict record.
struct HeaderCase {
    const char* name;
    Mutation change;
    bool strictAccepts;
    bool laxAccepts;
    // Called only when the non-strict read accepts.
    std::function<void(const varRef&)> checkLax;  // on the record a non-strict read keeps
};

// The record is recreated and seeded with eventType and fullpath before each read; since a
// rejected read must leave it with no entries, the reader clears even these seeded ones.
bool readHeader(const std::string& path, bool strict, varRef& record)
{
    DicomReader1 reader;
    reader.reject = strict;
    record.create(tNameSpace);
    record.add("eventType", int(STEP_DATA));
    record.add("fullpath", path);
    return reader.readHeader(path, record);
}

// The six direction cosines, row direction then column direction, copied from the float array the
// reader stores.
std::vector<float> orientationOf(const varRef& r)
{
    const cArray& a = r["ImageOrientationPatient"].rCa();
    // The product of all three dimensions is checked, so any shape holding six values passes.
    EXPECT_EQ(a.width * a.height * a.depth, 6);
    return std::vector<float>(a.ptr<float>(), a.ptr<float>() + 6);
}
}  // namespace

TEST(ReadHeader, AcceptsAndRejectsByTheChecks)
{
    Phantom p;
    p.rows = 16;
    p.cols = 16;
    const HeaderCase cases[] = {
        {"plain", {}, true, true,
         [](const varRef& r) {
             // The phantom's defaults as read back: position -8, -8, 40 and spacing 0.5 for a 16 ×
             // 16 slice.
             EXPECT_EQ(r["SeriesNumber"].rInt(), 1);
             EXPECT_EQ(r["InstanceNumber"].rInt(), 1);
             EXPECT_EQ(r["ImagePositionX"].rFloat(), -8.0f);
             EXPECT_EQ(r["ImagePositionY"].rFloat(), -8.0f);
             EXPECT_EQ(r["ImagePositionZ"].rFloat(), 40.0f);
             EXPECT_EQ(r["PixelSpacing"].rString(), "0.5\\0.5");
             EXPECT_EQ(r["PixelSpacing_mm"].rFloat(), 0.5f);
             EXPECT_EQ(r["BitsStored"].rInt(), 12);
             EXPECT_EQ(r["imageW"].rInt(), 16);
             EXPECT_EQ(r["imageH"].rInt(), 16);
             EXPECT_EQ(orientationOf(r), (std::vector<float>{1, 0, 0, 0, 1, 0}));
             EXPECT_FALSE(r.exists("AcquisitionNumber"));
             // Strings such as Modality are not part of a header-only record.
             EXPECT_FALSE(r.exists("Modality"));  // descriptive strings come with the pixels
             // The exact entry count, seeded entries included, so any extra key the reader writes
             // breaks this case.
             EXPECT_EQ(r.rNs().size(), 13u);
         }},
        {"no position", removeTag(DCM_ImagePositionPatient), false, true,
         [](const varRef& r) {
             // A non-strict read fills a missing position with zeros rather than leaving the keys
             // out.
             EXPECT_EQ(r["ImagePositionX"].rFloat(), 0.0f);
             EXPECT_EQ(r["ImagePositionY"].rFloat(), 0.0f);
             EXPECT_EQ(r["ImagePositionZ"].rFloat(), 0.0f);
         }},
        {"no series number", removeTag(DCM_SeriesNumber), false, false, {}},
        {"no instance number", removeTag(DCM_InstanceNumber), false, false, {}},
        {"no bits stored", removeTag(DCM_BitsStored), false, false, {}},
        {"no rows", removeTag(DCM_Rows), false, true,
         [](const varRef& r) {
             // Each dimension is written on its own: a missing Rows drops only imageH.
             EXPECT_FALSE(r.exists("imageH"));
             EXPECT_TRUE(r.exists("imageW"));
         }},
        {"no columns", removeTag(DCM_Columns), false, true, [](const varRef& r) { EXPECT_FALSE(r.exists("imageW")); }},
        {"rows differ from columns",
         [](DcmDataset& ds) {
             // Strict reads refuse a non-square slice; non-strict ones keep imageH from Rows and
             // imageW from Columns.
             ds.putAndInsertUint16(DCM_Rows, 512);
             ds.putAndInsertUint16(DCM_Columns, 256);
         },
         false, true,
         [](const varRef& r) {
             EXPECT_EQ(r["imageH"].rInt(), 512);
             EXPECT_EQ(r["imageW"].rInt(), 256);
         }},
        {"not axial", setTag(DCM_ImageOrientationPatient, "1\\0\\0\\0\\-1\\0"), false, true,
         [](const varRef& r) { EXPECT_EQ(orientationOf(r), (std::vector<float>{1, 0, 0, 0, -1, 0})); }},
        {"flipped axial", setTag(DCM_ImageOrientationPatient, "-1\\0\\0\\0\\-1\\0"), true, true, {}},
        {"no orientation", removeTag(DCM_ImageOrientationPatient), false, true,
         [](const varRef& r) { EXPECT_EQ(orientationOf(r), std::vector<float>(6, 0.0f)); }},
        {"no pixel spacing", removeTag(DCM_PixelSpacing), true, true,
         [](const varRef& r) {
             // Accepted by both, yet neither spacing key is written when the tag is missing.
             EXPECT_FALSE(r.exists("PixelSpacing"));
             EXPECT_FALSE(r.exists("PixelSpacing_mm"));
         }},
        {"acquisition number", setTag(DCM_AcquisitionNumber, "3"), true, true,
         [](const varRef& r) { EXPECT_EQ(r["AcquisitionNumber"].rInt(), 3); }},
        {"position of three numbers", setTag(DCM_ImagePositionPatient, "-125\\-125\\40"), true, true,
         [](const varRef& r) {
             // The three numbers map in order to X, Y and Z.
             EXPECT_EQ(r["ImagePositionX"].rFloat(), -125.0f);
             EXPECT_EQ(r["ImagePositionZ"].rFloat(), 40.0f);
         }},
        {"position of two numbers", setTag(DCM_ImagePositionPatient, "3\\4"), true, true,
         [](const varRef& r) {
             // A missing third value reads as Z = 0, and both reads still accept.
             EXPECT_EQ(r["ImagePositionY"].rFloat(), 4.0f);
             EXPECT_EQ(r["ImagePositionZ"].rFloat(), 0.0f);
         }},
    };
    TempDir dir;
    for (const HeaderCase& c : cases) {
        const std::string path = dir / (std::string(c.name) + ".dcm");
        // Slice 0 of the 16 × 16 phantom with the case's mutation.
        writeSlice(path, p, 0, c.change);
        // Separate records, so a strict rejection cannot empty the record that the non-strict
        // checks inspect.
        varRef strict, lax;
        EXPECT_EQ(readHeader(path, true, strict), c.strictAccepts) << c.name;
        EXPECT_EQ(readHeader(path, false, lax), c.laxAccepts) << c.name;
        if (!c.strictAccepts) {
            EXPECT_EQ(strict.rNs().size(), 0u) << c.name;  // rejected records are emptied
        }
        if (!c.laxAccepts) {
            EXPECT_EQ(lax.rNs().size(), 0u) << c.name;
        }
        // checkLax runs only on an accepted non-strict record and only when the case supplies it.
        if (c.laxAccepts && c.checkLax) {
            SCOPED_TRACE(c.name);
            c.checkLax(lax);
        }
    }
}

TEST(ReadHeader, FilesThatAreNotUsableDicom)
{
    TempDir dir;
    Phantom p;
    p.rows = p.cols = 16;

    // A dataset without the file preamble and "DICM" passes only a non-strict read.
    const std::string bare = dir / "bare.dcm";
    // Saved as a bare dataset, so the file has no preamble and no meta header.
    phantomSlice(p, 0)->getDataset()->saveFile(bare.c_str(), EXS_LittleEndianImplicit);
    // Broken or foreign files pass neither.
    const std::string text = dir / "notes.txt";
    writeTextFile(text, "not a DICOM file\n");
    const std::string shortFile = dir / "short.dcm";
    writeSlice(shortFile, p, 0);
    // Cut to 100 bytes, well short of the pixel data.
    truncateFile(shortFile, 100);
    const std::string fifo = dir / "pipe.dcm";  // would block a reader for ever
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string missing = dir / "missing.dcm";

    struct Case {
        std::string path;
        bool strictAccepts, laxAccepts;
    };
    // The last case is the directory itself, which must be refused like a missing file.
    for (const Case& c : {Case{bare, false, true}, Case{text, false, false}, Case{shortFile, false, false},
                          Case{fifo, false, false}, Case{missing, false, false}, Case{dir.path(), false, false}}) {
        varRef r;
        EXPECT_EQ(readHeader(c.path, true, r), c.strictAccepts) << c.path;
        // The same record is reused; readHeader recreates it before each read.
        EXPECT_EQ(readHeader(c.path, false, r), c.laxAccepts) << c.path;
    }
}

TEST(ReadHeader, LogLinesOfAFile)
{
    TempDir dir;
    Phantom p;
    p.rows = p.cols = 16;
    // Instance number 7 makes the logged instance line tell this file from the default.
    p.firstInstance = 7;
    const std::string path = dir / "a.dcm";
    writeSlice(path, p, 0, setTag(DCM_AcquisitionNumber, "2"));
    DicomReader1 reader;
    reader.log = true;
    varRef r;
    r.create(tNameSpace);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(reader.readHeader(path, r));
    // The log gives the path, the raw position string, then series, instance and acquisition
    // numbers, each on its own line.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              path + " pathname\n-8\\-8\\40\nSeriesNumber 1\nInstanceNumber 7\nAcquisitionNumber 2\n");

    const std::string foreign = dir / "x.txt";
    writeTextFile(foreign, "hello");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(reader.readHeader(foreign, r));
    // A file that does not load logs one status line after its path.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              foreign + " pathname\nSTATUS WRONG!!! \"STATUS WRONG!!!\"\n");

    // Entries that are not regular files do not load either; a strict read
    // drops them at the missing "DICM" mark, silently.
    const std::string fifo = dir / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, dir.path()}) {
        for (bool strict : {false, true}) {
            // The same reader is switched between modes; only the strict mode suppresses the
            // status line for these entries.
            reader.reject = strict;
            testing::internal::CaptureStdout();
            EXPECT_FALSE(reader.readHeader(path, r));
            EXPECT_EQ(testing::internal::GetCapturedStdout(),
                      path + " pathname\n" + (strict ? "" : "STATUS WRONG!!! \"STATUS WRONG!!!\"\n"))
                << path;
        }
    }
}

TEST(ReadHeader, StatusTextAtEveryTenthInstanceNumber)
{
    TempDir dir;
    Phantom p;
    p.rows = p.cols = 8;
    struct Case {
        const char* number;
        const char* text;  // "" for none
    };
    // Multiples of ten give the text, 0 and -20 included since -20 % 10 is 0 in C++; 31 and 5 give
    // none.
    for (const Case& c : {Case{"30", "Index Files 30"}, Case{"31", ""}, Case{"0", "Index Files 0"},
                          Case{"-20", "Index Files -20"}, Case{"5", ""}}) {
        const std::string path = dir / (std::string("n") + c.number + ".dcm");
        writeSlice(path, p, 0, setTag(DCM_InstanceNumber, c.number));
        BoxLog box;
        DicomReader1 reader;
        varRef r;
        r.create(tNameSpace);
        ASSERT_TRUE(reader.readHeader(path, r));
        // An empty text means no item may be logged for that instance number.
        if (*c.text) {
            ASSERT_EQ(BoxLog::items().size(), 1u) << c.number;
            EXPECT_EQ(BoxLog::items()[0].text, c.text);
        } else {
            EXPECT_TRUE(BoxLog::items().empty()) << c.number;
        }
    }
}

// A compressed slice due for decoding is decoded from the file open for its
// header: whole, cut short or cut inside its meta header, it gives the record
// and verdict of a header read alone, and DicomImage's samples.
TEST(ReadHeader, CompressedSliceDecodedWithItsHeaderGivesTheSameRecordAndSamples)
{
    TempDir dir;
    Phantom p;
    p.rows = p.cols = 32;
    // Cut 0 keeps the file whole; the others drop bytes from the end.
    const long cuts[] = {0, 100, 600};  // bytes cut off the end
    const long keeps[] = {200, 1500};   // bytes kept from the start
    for (Codec codec : {Codec::Rle, Codec::JpegLossless, Codec::JpegLsLossless}) {
        std::vector<std::string> paths;
        for (long cut : cuts) {
            const std::string path = dir / ("c" + std::to_string(int(codec)) + "-" + std::to_string(cut) + ".dcm");
            saveSlice(*phantomSlice(p, 1), path, codec);
            // Only nonzero cuts truncate, so the whole file is one of the paths.
            if (cut) truncateFile(path, fileSize(path) - cut);
            paths.push_back(path);
        }
        for (long keep : keeps) {
            const std::string path = dir / ("k" + std::to_string(int(codec)) + "-" + std::to_string(keep) + ".dcm");
            saveSlice(*phantomSlice(p, 1), path, codec);
            truncateFile(path, keep);
            paths.push_back(path);
        }
        for (const std::string& path : paths) {
            SCOPED_TRACE(path);
            for (bool strict : {false, true}) {
                // Reads one path into a fresh record, with or without extras, and captures the
                // record's dump from stdout so that two reads can be compared as text.
                auto readWith = [&](HeaderExtras* extras, varRef& record, std::string& dump) {
                    record.create(tNameSpace);
                    std::optional<int> announce;
                    const bool accepted = readHeaderAttributes(path, strict, false, record, announce, extras);
                    testing::internal::CaptureStdout();
                    record.dump("r");
                    dump = testing::internal::GetCapturedStdout();
                    return accepted;
                };
                varRef plain, atOnce;
                std::string plainDump, atOnceDump;
                // A budget of 1 << 30, well above what a 32 × 32 slice decode needs, so the budget
                // never stops the decode.
                std::atomic<int64_t> budget{int64_t(1) << 30};
                HeaderExtras extras;
                // The phantom's own series number marks this slice as due for decoding.
                extras.decodeSeries = p.seriesNumber;
                extras.decodeBudget = &budget;
                // The read without extras is the reference for verdict and record.
                const bool accepted = readWith(nullptr, plain, plainDump);
                EXPECT_EQ(readWith(&extras, atOnce, atOnceDump), accepted);
                // Decoding alongside the header must not add or change any record entry.
                EXPECT_EQ(atOnceDump, plainDump);
                if (!accepted) continue;
                // Every accepted read with extras must have produced a decoded slice, even on
                // truncated files.
                ASSERT_TRUE(extras.decoded);
                const auto viaImage = decodeSliceWithDicomImage(path);
                // On a cut file the verdict must agree with DicomImage's before samples are
                // compared.
                ASSERT_EQ(extras.decoded->ok, viaImage->ok);
                if (!viaImage->ok) continue;
                // 32 × 32 = 1024 samples compared.
                const size_t n = size_t(p.rows) * size_t(p.cols);
                const auto* a = extras.decoded->data.ptr<uint16_t>();
                const auto* b = viaImage->data.ptr<uint16_t>();
                EXPECT_TRUE(std::equal(a, a + n, b));
            }
        }
    }
}

// Lengths declared beyond the end of the file: in the meta header or in a
// fragment of the pixel data the file cannot be read (the walk passes the
// fragments' items with the header); after the pixel data they are never
// read. Nothing is allocated at a declared length.
TEST(ReadHeader, DeclaredLengthsBeyondTheFile)
{
    TempDir dir;
    Phantom p;
    p.rows = p.cols = 16;
    const std::string whole = dir / "whole.dcm";
    saveSlice(*phantomSlice(p, 0), whole, Codec::JpegLossless);
    const std::string meta = dir / "meta.dcm";
    writeHugeMetaElement(meta);
    // An element (7FE1,0010) OB after the pixel data declaring 0xD6000000 bytes.
    const std::string tail = dir / "tail.dcm";
    writeFile(tail, readFile(whole) + std::string("\xE1\x7F\x10\x00OB\0\0\x00\x00\x00\xD6\x01\x01", 14));
    // A fragment declaring 16 bytes more than the file holds.
    const std::string fragment = dir / "fragment.dcm";
    std::string bytes = readFile(whole);
    // f.at points at the fragment's data, so the four bytes before it hold the item length, raised
    // here by 16.
    const Span f = firstFragment(bytes);
    putLe32(bytes, f.at - 4, static_cast<uint32_t>(f.size + 16));
    writeFile(fragment, bytes);

    struct Case {
        std::string path;
        bool header;
        bool frame;
    };
    for (const Case& c : {Case{whole, true, true}, Case{meta, false, false}, Case{tail, true, true},
                          Case{fragment, false, false}}) {
        SCOPED_TRACE(c.path);
        // Runs in a forked child under ForkLimits; the report holds "header " when loadSliceHeader
        // succeeds and "frame" when checkTakes does, so each half of the verdict shows on its own.
        const ForkedRun run = runForkedAll({[&] {
                                                DcmFileFormat header;
                                                return std::string(loadSliceHeader(c.path, header) ? "header " : "") +
                                                       (checkTakes(c.path) ? "frame" : "");
                                            }},
                                           ForkLimits{60, 0, 1, uint64_t(600) << 20})
                                   .front();
        // ended means the child returned its report rather than being stopped, killed by a signal
        // or ended by an exception.
        EXPECT_TRUE(run.ended);
        // A whole file and one with a huge trailing element pass both checks; an oversized meta
        // element or fragment fails both.
        EXPECT_EQ(run.report, std::string(c.header ? "header " : "") + (c.frame ? "frame" : ""));
    }
}
