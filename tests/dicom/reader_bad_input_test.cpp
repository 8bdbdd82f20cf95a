/*
 * Runs the DICOM reader step from create_dicom1 on directories of phantom series spoiled in one
 * way or another, and checks how it fails or what it still sends. read wires the reader to a
 * CollectSink, captures standard output around process and turns a thrown C string into
 * Outcome::error, so each test sees the error, the step types and events that reached the sink,
 * and the printed text. writeSeriesWith writes a whole series, then rewrites one slice with a
 * Mutation. errorLines runs a read through ReadRun and captures standard error instead, for the
 * tests of how unreadable files are named.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include "dicom_test_util.h"
#include "file_bytes.h"
#include "dir_listing.h"
#include "step_factories.h"

using namespace dicomfx;
using namespace dicomtest;
namespace fs = std::filesystem;

namespace {
// What one read left behind: the thrown text (empty when none), the types and events the sink
// received, and what was printed.
struct Outcome {
    std::string error;
    std::vector<int> types;
    std::string out;
    std::vector<varRef> events;
};

Outcome read(const std::string& dir, int reject = 0)
{
    CollectSink sink;
    Outcome o;
    testing::internal::CaptureStdout();
    cChain* reader = create_dicom1();
    reader->setNext(&sink);
    varRef req = request(dir, reject);
    // The reader reports its failures by throwing a C string; catching it here lets the capture
    // below end on every path.
    try {
        reader->process(req);
    } catch (const char* text) {
        o.error = text;
    }
    // Deleted before the capture ends, so anything printed while it is destroyed lands in o.out.
    delete reader;
    o.out = testing::internal::GetCapturedStdout();
    o.types = sink.types();
    o.events = sink.events;
    return o;
}

Phantom series5()
{
    // A five-slice series of 16 x 16 images; the other fields keep Phantom's own values.
    Phantom p;
    p.rows = p.cols = 16;
    p.slices = 5;
    return p;
}

// A phantom series whose slice z is written changed.
void writeSeriesWith(const std::string& dir, const Phantom& p, int z, const Mutation& change)
{
    // The whole series is written first, then slice z is overwritten under its own file name.
    writePhantomSeries(dir, p);
    writeSlice(dir + "/" + sliceFileName(p, z), p, z, change);
}

const std::vector<int> kHeadOnly = {STEP_HEAD};
}  // namespace

TEST(DicomReaderBadInput, NothingToRead)
{
    TempDir dir;
    fs::create_directories(dir / "empty");
    fs::create_directories(dir / "foreign");
    writeTextFile(dir / "foreign/a.txt", "text");
    writeTextFile(dir / "plainfile", "text");
    // The read must leave the working directory as it found it, whatever the failure.
    const std::string before = currentDirectory();
    struct Case {
        std::string dir;
        const char* error;
    };
    // An empty directory, an absent one and a plain file all fail at the path stage; a directory
    // holding only non-DICOM files fails one stage later, at the series.
    for (const Case& c : {Case{dir / "empty", "[pathArray] not found"}, Case{dir / "absent", "[pathArray] not found"},
                          Case{dir / "plainfile", "[pathArray] not found"},
                          Case{dir / "foreign", "[seriesArray] not found"}}) {
        const Outcome o = read(c.dir);
        EXPECT_EQ(o.error, c.error) << c.dir;
        EXPECT_TRUE(o.types.empty()) << c.dir;
        EXPECT_EQ(currentDirectory(), before);
    }
}

TEST(DicomReaderBadInput, UnusableFilesBesideASeriesAreSkipped)
{
    TempDir dir;
    const Phantom p = series5();
    writePhantomSeries(dir.path(), p);
    writeTextFile(dir / "notes.txt", "text");
    // A FIFO, a link to a missing file, a text file and a half-length slice of series 2 sit beside
    // the series; none of them may stop the read, which sends the same 7 steps as the clean
    // series.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_symlink(dir / "gone.dcm", dir / "dangling.dcm");
    const std::string cut = dir / "cut.dcm";  // a slice of another series cut short
    Phantom other = p;
    other.seriesNumber = 2;
    writeSlice(cut, other, 0);
    truncateFile(cut, fileSize(cut) / 2);
    const Outcome o = read(dir.path());
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(o.types.size(), 7u);
}

TEST(DicomReaderBadInput, TruncatedSliceIsLeftOutAndTheGapReported)
{
    TempDir dir;
    const Phantom p = series5();
    writePhantomSeries(dir.path(), p);
    const std::string third = dir / sliceFileName(p, 2);
    // The third slice (z = 2) loses its last 100 bytes: it is left out, one step fewer than the 7
    // of a whole series, and the gap report is matched exactly as the reader prints it.
    truncateFile(third, fileSize(third) - 100);
    const Outcome o = read(dir.path());
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(o.types.size(), 6u);
    EXPECT_NE(o.out.find("Error Image Missied \"Error Image Missied\"\n"
                         "              4 images[im][\"InstanceNumber\"].rInt()\n"
                         "              3 minNum+im\n"),
              std::string::npos)
        << o.out;
}

TEST(DicomReaderBadInput, UndecodableSliceEndsTheReadAfterWhatWasSent)
{
    for (const NamedChange& c : undecodableChanges()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeSeriesWith(dir.path(), series5(), 3, c.change);
        const Outcome o = read(dir.path());
        EXPECT_EQ(o.error, "[data] not found");
        // A fault in slice 3 lets the head and the data of slices 0 to 2 through before the read
        // stops.
        EXPECT_EQ(o.types, (std::vector<int>{STEP_HEAD, STEP_DATA, STEP_DATA, STEP_DATA}));
        EXPECT_NE(o.out.find("image->getStatus() != EIS_Normal\n"), std::string::npos);

        // The same fault in the first slice sends nothing.
        TempDir first;
        writeSeriesWith(first.path(), series5(), 0, c.change);
        const Outcome f = read(first.path());
        EXPECT_EQ(f.error, "[data] not found");
        EXPECT_TRUE(f.types.empty());
    }
}

TEST(DicomReaderBadInput, MissingKeysOfTheFirstSliceStopTheRead)
{
    struct Case {
        const char* name;
        int z;
        Mutation change;
        const char* error;
        std::vector<int> types;
    };
    // A missing pixel spacing stops the read only in the first slice; a later slice without it is
    // still read whole.
    const Case cases[] = {
        {"first without pixel spacing", 0, removeTag(DCM_PixelSpacing), "[PixelSpacing_mm] not found", {}},
        {"later without pixel spacing", 2, removeTag(DCM_PixelSpacing), "", {}},
        {"first without rows", 0, removeTag(DCM_Rows), "[data] not found", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeSeriesWith(dir.path(), series5(), c.z, c.change);
        const Outcome o = read(dir.path());
        EXPECT_EQ(o.error, c.error);
        // A non-empty error means the read stopped; then the sent types must match the case's
        // list, here always empty.
        if (*c.error) {
            EXPECT_EQ(o.types, c.types);
        } else {
            EXPECT_EQ(o.types.size(), 7u);
        }
    }
}

// An uncompressed value shorter than its frame is refused, whatever route
// would decode it: its missing samples would be made up. A longer one (as
// padded) is read.
TEST(DicomReaderBadInput, PixelValueShorterThanItsFrameIsRefused)
{
    struct Case {
        const char* name;
        size_t words;
        bool read;
    };
    // The frame holds 16 x 16 = 256 words: 128 and 255 are short and refused, 258 is read.
    const Case cases[] = {
        {"half the frame", 16 * 8, false},
        {"one sample short", 16 * 16 - 1, false},
        {"two samples over", 16 * 16 + 2, true},
    };
    const Phantom p = series5();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeSeriesWith(dir.path(), p, 3, [&c](DcmDataset& ds) {
            std::vector<Uint16> words(c.words, 100);
            ds.putAndInsertUint16Array(DCM_PixelData, words.data(), static_cast<unsigned long>(words.size()));
        });
        const Outcome o = read(dir.path());
        if (!c.read) {
            EXPECT_EQ(o.error, "[data] not found");
            EXPECT_EQ(o.types, (std::vector<int>{STEP_HEAD, STEP_DATA, STEP_DATA, STEP_DATA}));
            EXPECT_NE(o.out.find("image->getStatus() != EIS_Normal\n"), std::string::npos);
            continue;
        }
        ASSERT_EQ(o.events.size(), 7u);
        // Events begin with the head and then one per slice in order, as the refused cases show,
        // so events[4] is the rewritten slice 3, and each of its 256 samples must carry the
        // written value.
        const unsigned short* s = o.events[4]["data"].rCa().ptr<unsigned short>();
        for (int k = 0; k < 16 * 16; ++k) ASSERT_EQ(s[k], 100 - 1024 + 32768) << k;
    }
}

TEST(DicomReaderBadInput, FailureEarlyInALongSeriesStopsTheDecodingAhead)
{
    TempDir dir;
    Phantom p = series5();
    p.rows = p.cols = 8;
    p.slices = 60;
    // Sixty 8 x 8 slices with slice 2 lacking pixel data: only the head and slices 0 and 1 reach
    // the sink, so no slice decoded past the failure is sent.
    writeSeriesWith(dir.path(), p, 2, removeTag(DCM_PixelData));
    const Outcome o = read(dir.path());
    EXPECT_EQ(o.error, "[data] not found");
    EXPECT_EQ(o.types, (std::vector<int>{STEP_HEAD, STEP_DATA, STEP_DATA}));
}

namespace {
// Standard error of a read of the directory, and the read's error.
std::pair<std::string, std::string> errorLines(const std::string& dir, int reject, int log)
{
    varRef req = request(dir, reject);
    // The log flag is added only when set, so a request without it keeps the default.
    if (log) req.add("log", 1);
    testing::internal::CaptureStderr();
    const std::string error = ReadRun(req).error;
    return {testing::internal::GetCapturedStderr(), error};
}
}  // namespace

// A file that cannot be read for a fault of its own is named on standard
// error with the reason, in every mode: the first five each on a line, the
// others counted; files the index leaves out by its rules are not named. A
// slice that cannot be decoded is named too.
TEST(DicomReaderBadInput, FilesThatCannotBeReadAreNamed)
{
    TempDir dir;
    const Phantom p = series5();
    writePhantomSeries(dir.path(), p);
    writeTextFile(dir / "a_notes.txt", "not a DICOM file\n");
    const std::string cut = dir / "b_cut.dcm";
    writeSlice(cut, p, 0);
    truncateFile(cut, fileSize(cut) - 100);
    // Each file is a 128-byte zero preamble, the DICM mark and six more bytes, too few for the
    // element header that begins at byte 128 + 4 = 132.
    for (const char* name : {"c_1.dcm", "c_2.dcm", "c_3.dcm", "c_4.dcm", "c_5.dcm", "c_6.dcm"})
        writeFile(dir / name, std::string(128, '\0') + "DICM" + std::string(6, '\x7F'));
    writeSlice(dir / "d_no_series.dcm", p, 0, removeTag(DCM_SeriesNumber));  // left out by the index's rules

    for (const int reject : {0, 1})
        for (const int log : {0, 1}) {
            SCOPED_TRACE(std::to_string(reject) + " " + std::to_string(log));
            const auto [err, error] = errorLines(dir.path(), reject, log);
            EXPECT_EQ(error, "");
            std::vector<std::string> named;
            // Collects each line from "Cannot read " up to its newline, in the order printed.
            for (size_t at = err.find("Cannot read "); at != std::string::npos; at = err.find("Cannot read ", at + 1))
                named.push_back(err.substr(at, err.find('\n', at) - at));
            // The text file has no "DICM" mark: the strict checks leave it out silently.
            const std::vector<std::string> expected =
                reject ? std::vector<std::string>{"Cannot read " + cut + ": the file ends inside its pixel data",
                                                  "Cannot read " + (dir / "c_1.dcm") + ": the file ends inside an element header at byte 132",
                                                  "Cannot read " + (dir / "c_2.dcm") + ": the file ends inside an element header at byte 132",
                                                  "Cannot read " + (dir / "c_3.dcm") + ": the file ends inside an element header at byte 132",
                                                  "Cannot read " + (dir / "c_4.dcm") + ": the file ends inside an element header at byte 132",
                                                  "Cannot read 2 more files"}
                       : std::vector<std::string>{"Cannot read " + (dir / "a_notes.txt") + ": it is not a DICOM file",
                                                  "Cannot read " + cut + ": the file ends inside its pixel data",
                                                  "Cannot read " + (dir / "c_1.dcm") + ": the file ends inside an element header at byte 132",
                                                  "Cannot read " + (dir / "c_2.dcm") + ": the file ends inside an element header at byte 132",
                                                  "Cannot read " + (dir / "c_3.dcm") + ": the file ends inside an element header at byte 132",
                                                  "Cannot read 3 more files"};
            // With reject the text file is not named, so the cut slice and c_1 to c_4 fill the
            // five lines and c_5 and c_6 are counted; without it the text file comes first, moving
            // c_4 into the count of 3, and d_no_series.dcm is named in neither mode.
            EXPECT_EQ(named, expected) << err;
        }

    // A slice of the series sent that cannot be decoded.
    writeSlice(dir / sliceFileName(p, 3), p, 3, setTag(DCM_PhotometricInterpretation, "RGB"));
    const auto [err, error] = errorLines(dir.path(), 0, 0);
    EXPECT_EQ(error, "[data] not found");
    EXPECT_NE(err.find("Cannot read " + (dir / sliceFileName(p, 3)) + ": "), std::string::npos) << err;
}
