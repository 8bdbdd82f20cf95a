/*
 * Tests reading a phantom DICOM series into an ImageStorage: the slices, the geometry and the
 * printed progress, a failed read that keeps what was already loaded, and a series file, written
 * during a read, that reads back as the same header, slices and view state. DirectoryRead wraps
 * dicomRead, capturing stdout and stderr and keeping any thrown text. The series-file tests run
 * the writing read in a death-test child, because that write ends the process. ChildSharedPhantom
 * gives the child the parent's phantom folder through an environment variable, so the series is
 * written only once.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "dicom_fixtures.h"
#include "gpu_test_window.h"
#include "image_storage.h"

namespace {

// A 32 by 24 by 7 phantom; the load test checks dataX 32, dataY 24 and seven slices against it.
dicomfx::Phantom phantom()
{
    dicomfx::Phantom p;
    p.rows = 24;
    p.cols = 32;
    p.slices = 7;
    return p;
}

// Captures what dump prints to stdout, so two trees can be compared as text.
std::string dumpText(const varRef& r)
{
    testing::internal::CaptureStdout();
    r.dump("");
    return testing::internal::GetCapturedStdout();
}

// A death test's child runs the whole test again: it finds the phantom series
// the parent wrote through an environment variable.
struct ChildSharedPhantom {
    const char* variable;
    std::unique_ptr<dicomfx::TempDir> own;
    std::string root;
    explicit ChildSharedPhantom(const char* name) : variable(name)
    {
        // The threadsafe style starts the test binary again for the child, which runs this
        // constructor again; that is why the folder is handed over through the environment.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // In the child the variable is already set, so it reuses the parent's folder and owns
        // nothing; only the parent creates the TempDir and writes the series.
        if (const char* shared = getenv(name)) {
            root = shared;
            return;
        }
        own = std::make_unique<dicomfx::TempDir>();
        root = own->path();
        // series() is built from root, so root must be set before this call.
        dicomfx::writePhantomSeries(series(), phantom());
        setenv(name, root.c_str(), 1);
    }
    // Clearing the variable keeps a later test from finding this test's folder, which is gone by
    // then.
    ~ChildSharedPhantom() { unsetenv(variable); }
    ChildSharedPhantom(const ChildSharedPhantom&) = delete;
    ChildSharedPhantom& operator=(const ChildSharedPhantom&) = delete;
    std::string series() const { return root + "/series"; }
};

// The body of a death test's child: reads the phantom directory with a series
// file path. Writing the file ends the process with 0; a thrown text is
// printed and ends it with 3.
[[noreturn]] void readWritingTheSeriesFile(const std::string& series, const std::string& file)
{
    testGpuContext();
    ImageStorage writer;
    writer.entry = 1;
    writer.reject = false;
    try {
        writer.dicomRead(series.c_str(), file.c_str(), false);
    } catch (const char* text) {
        fprintf(stderr, "thrown: %s\n", text);
        exit(3);
    }
    // A distinct code separates a read that returns without ending the process from the
    // thrown-text path (3) and a completed write (0).
    exit(4);  // not reached: the write ends the process
}

struct DirectoryRead {
    std::string out, err, thrown;
    DirectoryRead(ImageStorage& store, const std::string& dir, bool cached = false)
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        try {
            store.dicomRead(dir.c_str(), nullptr, cached);
        } catch (const char* text) {
            thrown = text;
        }
        err = testing::internal::GetCapturedStderr();
        out = testing::internal::GetCapturedStdout();
    }
};

TEST(DicomRead, LoadsTheChosenSeriesIntoTheStore)
{
    testGpuContext();
    dicomfx::TempDir dir;
    const dicomfx::Phantom p = phantom();
    dicomfx::writePhantomSeries(dir.path(), p);
    ImageStorage store;
    store.entry = 1;
    const DirectoryRead read(store, dir.path());
    ASSERT_EQ(read.thrown, "");
    // rfind at position 0 checks that the output begins with this header line.
    EXPECT_EQ(read.out.rfind("     Dicom Read \"Dicom Read\"\n", 0), 0u) << read.out;
    EXPECT_NE(read.out.find(" dicomRead\n"), std::string::npos);
    EXPECT_NE(read.out.find("read 7 images OK"), std::string::npos);
    EXPECT_NE(read.out.find("Dicom Read time "), std::string::npos);
    ASSERT_EQ(store.sliceCount(), 7);
    EXPECT_EQ(store.dataX, 32);
    EXPECT_EQ(store.dataY, 24);
    EXPECT_EQ(store.entries, 1);
    // The series list holds a single entry after reading one series.
    EXPECT_EQ(store.seriesInfo["seriesArrayHeader"].rNsa().size(), 1);
    for (int z = 0; z < p.slices; ++z) {
        const uint16_t* samples = store.images[z]["data"].rCa().ptr<uint16_t>();
        for (int y = 0; y < p.rows; y += 5)
            for (int x = 0; x < p.cols; x += 3)
                ASSERT_EQ(samples[y * p.cols + x], dicomfx::expectedSample(p, x, y, z)) << x << "," << y << "," << z;
    }
    EXPECT_FLOAT_EQ(store.voxelToWorld[0], 0.5f);
    EXPECT_FLOAT_EQ(store.voxelToWorld[12], -8.0f);
    EXPECT_FLOAT_EQ(store.voxelToWorld[14], 40.0f);
    EXPECT_TRUE(store.sliceReady());

    // Again for the same directory from the kept index: the scan is skipped.
    const DirectoryRead again(store, dir.path(), true);
    EXPECT_EQ(again.thrown, "");
    EXPECT_NE(again.out.find("rInit::"), std::string::npos);
    EXPECT_EQ(store.sliceCount(), 7);
}

TEST(DicomRead, AFailedReadThrowsAndKeepsTheLoadedSeries)
{
    testGpuContext();
    dicomfx::TempDir dir, empty;
    dicomfx::writePhantomSeries(dir.path(), phantom());
    ImageStorage store;
    store.entry = 1;
    // A successful first read, so the failures below have loaded data to keep.
    ASSERT_EQ(DirectoryRead(store, dir.path()).thrown, "");
    for (const std::string& path : {empty.path(), std::string("/nonexistent/volmesh")}) {
        // Both an empty folder and a missing path must throw while leaving the seven loaded
        // slices, and the ready state, untouched.
        const DirectoryRead read(store, path);
        EXPECT_FALSE(read.thrown.empty()) << path;
        EXPECT_NE(read.out.find("Dicom Read time "), std::string::npos) << "the timer reports on the way out";
        EXPECT_EQ(store.sliceCount(), 7);
        EXPECT_TRUE(store.sliceReady());
    }
}

TEST(DicomRead, TheSeriesFileReadsBackAsTheSameSeries)
{
    // The writing run is a child process (it ends with exit(0)).
    const ChildSharedPhantom shared("VOLMESH_SERIES_TEST_DIR");
    const std::string series = shared.series();
    const std::string file = shared.root + "/series.dump";
    // The empty pattern accepts any stderr; only the exit code 0 is required.
    EXPECT_EXIT(readWritingTheSeriesFile(series, file), testing::ExitedWithCode(0), "");

    testGpuContext();
    ImageStorage fromDicom, fromFile;
    fromDicom.entry = 1;
    fromDicom.reject = false;
    ASSERT_EQ(DirectoryRead(fromDicom, series).thrown, "");
    // Set before readDump so the check below can show that reading the file does not touch the
    // series count.
    fromFile.entries = 5;
    testing::internal::CaptureStdout();
    fromFile.readDump(file.c_str());
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(fromFile.entries, 5) << "the series list is left alone";
    EXPECT_FALSE(fromFile.seriesInfo.exists("seriesArrayHeader"));
    // The directory read's header carries an "entries" item that the comparison leaves out; the
    // rest must match the file's header exactly as dumped.
    fromDicom.header.remove("entries");
    EXPECT_EQ(dumpText(fromFile.header), dumpText(fromDicom.header));
    ASSERT_EQ(fromFile.sliceCount(), fromDicom.sliceCount());
    for (int z = 0; z < fromFile.sliceCount(); ++z)
        EXPECT_EQ(dumpText(fromFile.images[z]), dumpText(fromDicom.images[z])) << "slice " << z;
    EXPECT_EQ(dumpText(fromFile.endRecord), dumpText(fromDicom.endRecord));
    // All 16 values are compared exactly, with no tolerance, so the file must keep every bit of
    // the matrix.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(fromFile.voxelToWorld[i], fromDicom.voxelToWorld[i]) << i;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fromFile.volumeCenter[i], fromDicom.volumeCenter[i]);
        EXPECT_EQ(fromFile.volumeSize[i], fromDicom.volumeSize[i]);
    }
    EXPECT_EQ(fromFile.currentSlice, fromDicom.currentSlice);
    EXPECT_EQ(fromFile.cursorX, fromDicom.cursorX);
}

TEST(DicomRead, ASeriesFileThatCannotBeWrittenIsAnErrorNotAnExit)
{
    // The dump path runs through a folder that is never made, so its open must fail; exit code 3
    // with "Write Error" printed shows the read threw instead of ending the process.
    const ChildSharedPhantom shared("VOLMESH_UNWRITABLE_TEST_DIR");
    // A silent failure would end the child with 0, as a written file does.
    EXPECT_EXIT(readWritingTheSeriesFile(shared.series(), shared.root + "/no such folder/series.dump"),
                testing::ExitedWithCode(3), "thrown: Write Error");
}

}  // namespace
