/*
 * Exercises ImageStorage in two ways: by feeding it synthetic series records (a head, one record
 * per slice, an end record) built from TestSeries descriptions, and by replaying series dump files
 * through readDump. The checks cover the geometry taken from the head (voxelToWorld, volumeCenter,
 * volumeSize) and the cursor moves stepSlice, setCursorWorld and pickSliceView. They also cover
 * malformed records being refused while the slices already loaded stay, and recovery from
 * truncated, garbage or missing files. Each fixture first gets a GPU context, because loading
 * uploads a slice texture. Loading prints to standard output and error, so these are captured
 * around each load and sometimes compared word for word.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "forked_run.h"
#include "gpu_test_window.h"
#include "volume_test_series.h"

namespace {

// A full-size axial series: 250 mm over 512 pixels gives the 0.48828125 mm pixel seen in the
// expected matrix. The negative thickness makes slices run toward lower z from the origin at z =
// 40.
TestSeries axialSeries()
{
    TestSeries s;
    s.width = 512;
    s.height = 512;
    s.slices = 5;
    s.rfov = 250.0f;
    s.thick = -2.5f;
    s.position[0] = -125.0f;
    s.position[1] = -125.0f;
    s.position[2] = 40.0f;
    // The value varies along all three axes, so slices and rows hold different data.
    s.value = [](int x, int y, int z) { return x + 2 * y - 100 * z; };
    return s;
}

// A tiny series with 2 mm pixels (12 mm over 6 columns), 3 mm slices and origin (1, 2, 3). Other
// tests use these to check world positions by hand.
TestSeries smallSeries(int slices = 6)
{
    TestSeries s;
    s.width = 6;
    s.height = 4;
    s.slices = slices;
    s.rfov = 12.0f;
    s.thick = 3.0f;
    s.position[0] = 1.0f;
    s.position[1] = 2.0f;
    s.position[2] = 3.0f;
    // While x < 10 and y < 100, the value spells out the voxel's coordinates, so mixed-up voxels
    // show at once.
    s.value = [](int x, int y, int z) { return 1000 * z + 10 * y + x; };
    return s;
}

// Capacity rather than size is counted, so memory that was reserved but not yet filled also shows.
// A result of 0 means the denoiser has allocated nothing.
size_t denoiserBytes(const ImageStorage& store)
{
    size_t bytes = store.slice16.capacity() * sizeof(uint16_t);
    for (const auto& buffer : store.sliceF) bytes += buffer.capacity() * sizeof(float);
    return bytes;
}

class VolumeStore : public testing::Test {
protected:
    // Loading creates textures, so each test needs a current GL context before it builds a store.
    void SetUp() override { testGpuContext(); }
};

TEST_F(VolumeStore, NewStoreHasTheDefaults)
{
    ImageStorage store;
    EXPECT_EQ(store.window, 1000);
    EXPECT_EQ(store.level, -450);
    EXPECT_EQ(store.halfRange, 1);
    EXPECT_TRUE(store.show2D);
    EXPECT_FLOAT_EQ(store.slabRadius, 10.0f);
    EXPECT_FLOAT_EQ(store.knnNoise, 1.0f / 2059.0f);
    EXPECT_FLOAT_EQ(store.waveletFactor, 130.0f);
    EXPECT_EQ(store.waveletLevels, 3);
    EXPECT_EQ(store.Result.type(), unsigned(tNameSpace));
    EXPECT_EQ(store.header.type(), unsigned(tNameSpace));
    EXPECT_EQ(store.endRecord.type(), unsigned(tNameSpace));
    EXPECT_EQ(store.seriesInfo.type(), unsigned(tNameSpace));
    EXPECT_STREQ(store.className(), "cChain");
    // A fresh store holds no slices, so no slice can be drawn yet.
    EXPECT_FALSE(store.sliceReady());
}

TEST_F(VolumeStore, LoadingBuildsGeometryTextureAndCursorFromTheSeries)
{
    ImageStorage store;
    testing::internal::CaptureStdout();
    feedSeries(store, axialSeries());
    const std::string out = testing::internal::GetCapturedStdout();
    // Loading prints a progress line and a count; the exact text is part of what is checked.
    EXPECT_EQ(out, "I\nread 5 images OK\n");
    EXPECT_EQ(store.sliceCount(), 5);
    // halfRange is the slice count halved with integer division: 5 / 2 = 2.
    EXPECT_EQ(store.halfRange, 2);
    // Column-major 4x4: pixel spacing on the x and y diagonal, the signed slice step at element
    // 10, and the image position as the translation in elements 12 to 14.
    const float expected[16] = {0.48828125f, 0, 0, 0, 0, 0.48828125f, 0, 0, 0, 0, -2.5f, 0, -125, -125, 40, 1};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(store.voxelToWorld[i], expected[i]) << i;
    EXPECT_NEAR(store.volumeCenter[0], 0.0f, 1e-4);
    EXPECT_NEAR(store.volumeCenter[1], 0.0f, 1e-4);
    // The centre is origin + step * count / 2 on each axis. For x: -125 + 0.48828125 * 256 = 0.
    // For z: 40 - 2.5 * 2.5 = 33.75.
    EXPECT_FLOAT_EQ(store.volumeCenter[2], 33.75f);
    // The size spans the first to the last voxel: (512 - 1) pixels in x, and (5 - 1) * 2.5 = 10 mm
    // in z, with the sign dropped.
    EXPECT_FLOAT_EQ(store.volumeSize[0], 511 * 0.48828125f);
    EXPECT_FLOAT_EQ(store.volumeSize[2], 10.0f);
    // The cursor starts at the middle voxel: 512 / 2 = 256 in x and y, and slice 5 / 2 = 2.
    EXPECT_EQ(store.cursorX, 256);
    EXPECT_EQ(store.cursorY, 256);
    EXPECT_EQ(store.currentSlice, 2);
    ASSERT_NE(store.sliceTexture, nullptr);
    EXPECT_EQ(store.sliceTexture->formatCode, 8);
    EXPECT_EQ(store.sliceTexture->textures[0]->width, 512);
    EXPECT_TRUE(store.sliceReady());
    // The denoiser's buffers wait for the first denoised slice.
    EXPECT_EQ(denoiserBytes(store), 0u);
}

TEST_F(VolumeStore, TheOriginStopsAtTheFirstMissingPosition)
{
    // Read in the order z, x, y: a missing one leaves it and those after it at the default.
    const struct {
        const char* missing;
        float x, y, z;
    } cases[] = {
        {"ImagePositionZ", -6, -6, 0},
        {"ImagePositionX", -6, -6, 3},
        {"ImagePositionY", 1, -6, 3},
        {"none", 1, 2, 3},
    };
    for (const auto& c : cases) {
        ImageStorage store;
        const TestSeries s = smallSeries();
        varRef head = makeSeriesHead(s);
        // The key "none" is not in the head, so for that case all three positions come through.
        head["bp"].remove(c.missing, false);
        testing::internal::CaptureStdout();
        feedSeries(store, s, head);
        testing::internal::GetCapturedStdout();
        EXPECT_FLOAT_EQ(store.voxelToWorld[12], c.x) << c.missing;
        EXPECT_FLOAT_EQ(store.voxelToWorld[13], c.y) << c.missing;
        EXPECT_FLOAT_EQ(store.voxelToWorld[14], c.z) << c.missing;
    }
}

TEST_F(VolumeStore, HeadEntriesReplaceTheSeriesListAndHeadsWithoutThemLeaveIt)
{
    ImageStorage store;
    TestSeries s = smallSeries(2);
    s.entries = 3;
    testing::internal::CaptureStdout();
    feedSeries(store, s);
    const std::string out = testing::internal::GetCapturedStdout();
    // The first 39 characters are the first printed line: the right-aligned entry count followed
    // by the expression that read it.
    EXPECT_EQ(out.substr(0, 39), "              3 temp[\"entries\"].rInt()\n");
    EXPECT_EQ(store.entries, 3);
    ASSERT_TRUE(store.seriesInfo.exists("seriesArrayHeader"));
    EXPECT_EQ(store.seriesInfo["seriesArrayHeader"].rNsa().size(), 3);
    // seriesInfo holds only the seriesArrayHeader list at its top level.
    EXPECT_EQ(store.seriesInfo.rNs().size(), 1u);

    // A second load whose head has entries -1 must keep the entry list of the first load, while
    // its 3 slices replace the slices.
    s.entries = -1;
    s.slices = 3;
    testing::internal::CaptureStdout();
    feedSeries(store, s);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(store.entries, 3);
    EXPECT_EQ(store.seriesInfo["seriesArrayHeader"].rNsa().size(), 3);
    EXPECT_EQ(store.sliceCount(), 3);
}

TEST_F(VolumeStore, AnEndWithoutSlicesIsAReadError)
{
    ImageStorage store;
    const TestSeries s = smallSeries();
    varRef head = makeSeriesHead(s);
    store.process(head);
    varRef end = makeSeriesEnd();
    testing::internal::CaptureStderr();
    std::string thrown;
    try {
        store.process(end);
    } catch (const char* text) {
        thrown = text;
    }
    // The failure is both written to standard error and thrown as a C string, and the store stays
    // without a drawable slice.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Image Read Error");
    EXPECT_EQ(thrown, "No images Error");
    EXPECT_FALSE(store.sliceReady());
}

TEST_F(VolumeStore, BadRecordsAreRefusedWithoutTouchingTheLoadedSlices)
{
    ImageStorage store;
    const TestSeries s = smallSeries(3);
    varRef head = makeSeriesHead(s);
    store.process(head);
    varRef good = makeSeriesSlice(s, 0);
    store.process(good);

    TestSeries wider = s;
    wider.width = 7;
    varRef wrongSize = makeSeriesSlice(wider, 1);
    // A slice whose width differs from the head's dataX is refused.
    EXPECT_THROW(store.process(wrongSize), const char*);
    varRef noData = makeSeriesSlice(s, 1);
    noData.remove("data");
    EXPECT_THROW(store.process(noData), const char*);
    varRef noType;
    noType.create(tNameSpace);
    EXPECT_THROW(store.process(noType), const char*);
    // None of the three refused records added or replaced a slice.
    EXPECT_EQ(store.sliceCount(), 1);

    varRef badHead = makeSeriesHead(s);
    // A head declaring zero columns is refused; dataX keeps the 6 from the accepted head.
    badHead["dataX"].rInt() = 0;
    EXPECT_THROW(store.process(badHead), const char*);
    EXPECT_EQ(store.dataX, 6);

    varRef noThick = makeSeriesEnd();
    head["bp"].remove("imageThick");
    testing::internal::CaptureStdout();
    std::string thrown;
    try {
        store.process(noThick);
    } catch (const char* text) {
        thrown = text;
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(thrown, "[imageThick] not found");

    varRef other = makeSeriesEnd();
    // A record with an event type the store does not handle is passed over without an exception.
    other["eventType"].rInt() = 0x1003;
    store.process(other);  // ignored
    EXPECT_EQ(store.sliceCount(), 1);
}

TEST_F(VolumeStore, StepSliceStaysInsideTheSeriesAndMovesTheCursorToVoxelCentres)
{
    ImageStorage store;
    testing::internal::CaptureStdout();
    feedSeries(store, smallSeries(6));
    testing::internal::GetCapturedStdout();
    const struct {
        int delta, slice;
    } steps[] = {{1, 4}, {10, 5}, {-2, 3}, {-100, 0}, {-1, 0}, {2, 2}};
    ASSERT_EQ(store.currentSlice, 3);
    for (const auto& s : steps) {
        store.stepSlice(s.delta);
        EXPECT_EQ(store.currentSlice, s.slice) << s.delta;
        // pixel 2 mm, slice 3 mm, origin (1, 2, 3)
        EXPECT_FLOAT_EQ(store.cursorWorld[0], 1 + 2 * (store.cursorX + 0.5f));
        EXPECT_FLOAT_EQ(store.cursorWorld[1], 2 + 2 * (store.cursorY + 0.5f));
        EXPECT_FLOAT_EQ(store.cursorWorld[2], 3 + 3 * (s.slice + 0.5f));
    }
}

TEST_F(VolumeStore, SetCursorWorldClampsTheVoxelAndKeepsThePoint)
{
    ImageStorage store;
    testing::internal::CaptureStdout();
    feedSeries(store, smallSeries(6));
    testing::internal::GetCapturedStdout();
    const struct {
        float p[3];
        int x, y, z;
    } cases[] = {
        {{1 + 2 * 4.5f, 2 + 2 * 1.2f, 3 + 3 * 2.9f}, 4, 1, 2},
        {{-1000, -1000, -1000}, 0, 0, 0},
        {{1000, 1000, 1000}, 5, 3, 5},
        {{0.5f, 1.5f, 2.5f}, 0, 0, 0},  // just below the origin truncates to 0
        {{1e30f, -1e30f, 1e30f}, 5, 0, 5},
    };
    for (const auto& c : cases) {
        store.setCursorWorld(c.p);
        EXPECT_EQ(store.cursorX, c.x);
        EXPECT_EQ(store.cursorY, c.y);
        EXPECT_EQ(store.currentSlice, c.z);
        // getCursor returns the exact point given, not the centre of the clamped voxel.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(store.getCursor()[i], c.p[i]);
    }
}

TEST_F(VolumeStore, PickSliceViewMapsThePanelSquareAtTheRightEdge)
{
    ImageStorage store;
    TestSeries s = axialSeries();
    s.slices = 1;
    testing::internal::CaptureStdout();
    feedSeries(store, s);
    testing::internal::GetCapturedStdout();
    // The slice panel is a viewHeight square against the right edge, so it starts at x = 1024 -
    // 900 = 124. One window pixel is 512 / 900 slice pixels.
    store.viewWidth = 1024;
    store.viewHeight = 900;
    // x 124 is the panel's first column, giving 0. y 450 * 512 / 900 = 256, with no flip of the y
    // axis.
    EXPECT_TRUE(store.pickSliceView(124, 450));
    EXPECT_EQ(store.cursorX, 0);
    EXPECT_EQ(store.cursorY, 256);
    EXPECT_FLOAT_EQ(store.cursorWorld[0], -125 + 0.5f * 0.48828125f);
    EXPECT_FLOAT_EQ(store.cursorWorld[1], -125 + 256.5f * 0.48828125f);

    // (1023 - 124) * 512 / 900 = 511.4, which truncates to the last column 511.
    EXPECT_TRUE(store.pickSliceView(1023, 0));
    EXPECT_EQ(store.cursorX, 511);
    EXPECT_EQ(store.cursorY, 0);

    // A miss returns false and leaves the cursor where it was.
    EXPECT_FALSE(store.pickSliceView(123, 450)) << "left of the panel";
    EXPECT_EQ(store.cursorX, 511);
    store.viewHeight = 0;
    // With a zero-height panel no point can be picked.
    EXPECT_FALSE(store.pickSliceView(1000, 10));
}

TEST_F(VolumeStore, PickSliceViewScalesBothDirectionsByTheSliceHeight)
{
    ImageStorage store;
    TestSeries s = smallSeries(2);
    s.width = 30;
    s.height = 60;  // 2 mm pixels
    testing::internal::CaptureStdout();
    feedSeries(store, s);
    testing::internal::GetCapturedStdout();
    store.viewWidth = 1000;
    // The panel starts at 1000 - 600 = 400. Each window pixel is 60 / 600 = 0.1 slice rows, in
    // both directions.
    store.viewHeight = 600;  // 0.1 slice rows per pixel
    const int slice = store.currentSlice;
    // (450 - 400) * 0.1 = 5 and 100 * 0.1 = 10. Picking moves only x and y, never the slice.
    EXPECT_TRUE(store.pickSliceView(450.0f, 100.0f));
    EXPECT_EQ(store.cursorX, 5);
    EXPECT_EQ(store.cursorY, 10);
    EXPECT_EQ(store.currentSlice, slice);
    // Not limited to the slice: the panel is as wide as the slice is high.
    EXPECT_TRUE(store.pickSliceView(999.0f, 599.0f));
    // (999 - 400) * 0.1 = 59.9 truncates to 59, beyond the 30-column width, since only the height
    // sets the scale.
    EXPECT_EQ(store.cursorX, 59);
    EXPECT_EQ(store.cursorY, 59);
}

// ---- series files ----

// readDump with its output captured: the text thrown and standard error.
struct DumpRead {
    std::string thrown, err;
    // thrown stays empty when readDump returns normally. Standard output is thrown away.
    DumpRead(ImageStorage& store, const std::string& path)
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        try {
            store.readDump(path.c_str());
        } catch (const char* text) {
            thrown = text;
        }
        testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
    }
};

class SeriesFile : public VolumeStore {
protected:
    void SetUp() override
    {
        VolumeStore::SetUp();
        // mkstemp replaces the X's in place, so the template must be a writable array. The file it
        // creates is closed at once, and only its name is kept.
        char name[] = "/tmp/volmesh_series_XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        path = name;
    }
    // Each test's file is deleted afterwards, so no two tests share data.
    void TearDown() override { std::remove(path.c_str()); }

    void truncateTo(uint64_t size) { std::filesystem::resize_file(path, size); }
    std::string path;
};

TEST_F(SeriesFile, ReplaysHeadSlicesAndEndRecordAndLeavesTheSeriesList)
{
    const TestSeries s = smallSeries(6);
    writeSeriesFile(path, s);
    ImageStorage fed, read;
    testing::internal::CaptureStdout();
    feedSeries(fed, s);
    // Values set before the read let the test see that readDump keeps entries and seriesInfo.
    read.entries = 7;
    read.seriesInfo.add("marker", 1);
    read.readDump(path.c_str());
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(read.entries, 7);
    EXPECT_TRUE(read.seriesInfo.exists("marker"));
    ASSERT_EQ(read.sliceCount(), 6);
    for (int z = 0; z < 6; ++z) {
        const cArray& a = read.images[z]["data"].rCa();
        const cArray& b = fed.images[z]["data"].rCa();
        ASSERT_EQ(a.byteSize(), b.byteSize());
        // Each slice's pixel bytes read back must match those of the same series fed record by
        // record.
        EXPECT_EQ(0, memcmp(a.data, b.data, size_t(a.byteSize()))) << z;
    }
    EXPECT_EQ(read.endRecord["eventType"].rInt(), STEP_END);
    EXPECT_EQ(read.header["dataX"].rInt(), 6);
    // The head written to the file carries no entries key.
    EXPECT_FALSE(read.header.exists("entries"));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(read.voxelToWorld[i], fed.voxelToWorld[i]);
    EXPECT_EQ(read.currentSlice, fed.currentSlice);
    EXPECT_TRUE(read.sliceReady());
}

TEST_F(SeriesFile, SeveralStreamsLoadInTurnAndTheLastStays)
{
    const TestSeries first = smallSeries(4);
    TestSeries second = smallSeries(2);
    second.width = 3;
    writeSeriesFile(path, first);
    const std::string secondPath = path + ".2";
    writeSeriesFile(secondPath, second);
    {
        std::ofstream out(path, std::ios::app | std::ios::binary);
        std::ifstream in(secondPath, std::ios::binary);
        // The second series' bytes are appended, so the file holds two complete streams back to
        // back.
        out << in.rdbuf();
    }
    std::remove(secondPath.c_str());
    ImageStorage store;
    testing::internal::CaptureStdout();
    store.readDump(path.c_str());
    testing::internal::GetCapturedStdout();
    // The last stream's head and slices replace those of the first.
    EXPECT_EQ(store.sliceCount(), 2);
    EXPECT_EQ(store.dataX, 3);
    EXPECT_TRUE(store.sliceReady());
}

TEST_F(SeriesFile, BrokenFilesNeverLeaveAHalfBuiltStore)
{
    const TestSeries s = smallSeries(5);
    writeSeriesFile(path, s);
    uint64_t headSize = makeSeriesHead(s).calcStoreSize();
    uint64_t sliceSize = makeSeriesSlice(s, 0).calcStoreSize();
    // The file is exactly a head, five slices and an end record laid end to end, so cut points can
    // be aimed at record boundaries.
    const uint64_t total = headSize + 5 * sliceSize + makeSeriesEnd().calcStoreSize();
    ASSERT_EQ(std::filesystem::file_size(path), total);

    const struct {
        const char* name;
        uint64_t keep;      // bytes kept; 0 = empty file
        int slices;         // slices loaded, -1 for "No images Error"
    } cases[] = {
        {"empty", 0, -1},
        {"inside the head", headSize / 2, -1},
        {"head only", headSize, -1},
        {"inside slice 0", headSize + sliceSize / 2, -1},
        {"after slice 1", headSize + 2 * sliceSize, 2},
        {"inside slice 3", headSize + 3 * sliceSize + 9, 3},
        {"before the end record", headSize + 5 * sliceSize, 5},
        {"inside the end record", total - 3, 5},
    };
    for (const auto& c : cases) {
        writeSeriesFile(path, s);
        truncateTo(c.keep);
        ImageStorage store;
        const DumpRead read(store, path);
        if (c.slices < 0) {
            EXPECT_EQ(read.thrown, "No images Error") << c.name;
            EXPECT_EQ(read.err, "Image Read Error") << c.name;
            EXPECT_FALSE(store.sliceReady()) << c.name;
        } else {
            EXPECT_EQ(read.thrown, "") << c.name;
            EXPECT_EQ(store.sliceCount(), c.slices) << c.name;
            EXPECT_TRUE(store.sliceReady()) << c.name;
            // halfRange follows the slices actually loaded: 2 / 2 = 1, 3 / 2 = 1, 5 / 2 = 2.
            EXPECT_EQ(store.halfRange, c.slices / 2) << c.name;
            // The 3 mm slice step is present even when the end record is cut short.
            EXPECT_FLOAT_EQ(store.voxelToWorld[10], 3.0f) << c.name;
            EXPECT_LT(store.currentSlice, c.slices) << c.name;
        }
        // Whatever came in, the views and the slab still work.
        store.viewWidth = 64;
        store.viewHeight = 32;
        // Every outcome, including a store with no slices, must let drawing, texture loading and
        // stepping run without a GL error.
        store.drawSliceView({});
        store.loadTexture();
        store.stepSlice(3);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.name;
    }
}

TEST_F(SeriesFile, AHeadCostsNothingBeforeItsSlicesArrive)
{
    // A head of the largest slice the store takes, 16384 x 16384: the
    // buffers it would have asked for at once take 3.5 GB.
    const TestSeries s = smallSeries(3);
    // Swaps the head's dimensions for 16384 x 16384 while the slices stay small.
    const auto hugeHead = [](varRef& head) {
        for (const char* key : {"dataX", "dataY"}) {
            head.remove(key);
            head.add(key, 16384);
        }
    };
    const struct {
        const char* name;
        std::function<void()> write;
        int slices;  // -1: "No images Error"
    } rows[] = {
        {"a head alone", [&] { writeSeriesHeadAlone(path, 16384, 16384); }, -1},
        {"a series file whose head declares more than its slices hold", [&] { writeSeriesFile(path, s, hugeHead); },
         -1},
        {"a series file", [&] { writeSeriesFile(path, s); }, 3},
    };
    for (const auto& row : rows) {
        row.write();
        ImageStorage store;
        if (row.slices < 0) {
            // First in a child, which is stopped when it holds 600 MB more than this process.
            const long before = residentKb(getpid());
            const ForkedRun run = runForkedAll({[&] {
                                                    DumpRead(store, path);
                                                    return std::to_string(store.sliceCount());
                                                }},
                                               ForkLimits{60, before + 600 * 1024, 0})
                                      .front();
            EXPECT_EQ(run.report, "0") << row.name;
            // The child's peak must stay under 64 MB above the baseline, far below what the
            // declared size would need.
            EXPECT_LT(run.peakKb - before, 64 * 1024) << row.name;
            if (!run.ended) {
                ADD_FAILURE() << row.name << ": stopped";
                // A stopped child means the read ran away. Repeating it here could exhaust this
                // process, so the row is skipped.
                continue;
            }
        }
        const DumpRead read(store, path);
        EXPECT_EQ(read.thrown, row.slices < 0 ? "No images Error" : "") << row.name;
        EXPECT_EQ(store.sliceCount(), std::max(row.slices, 0)) << row.name;
        // Even a good file must leave the denoiser buffers unallocated.
        EXPECT_EQ(denoiserBytes(store), 0u) << row.name;
    }
}

TEST_F(SeriesFile, GarbageAndMissingFilesAreReadErrors)
{
    {
        std::ofstream out(path, std::ios::binary);
        // 4096 bytes from a simple formula stand in for a file that is not a series dump.
        for (int i = 0; i < 4096; ++i) out.put(static_cast<char>((i * 131 + 7) & 0xFF));
    }
    const std::string missing = "/nonexistent/volmesh/series.dump";
    for (const std::string& file : {path, missing}) {
        ImageStorage store;
        testing::internal::CaptureStderr();
        // A garbage file and a path that cannot be opened both throw and report on standard error,
        // and leave the store empty.
        EXPECT_THROW(store.readDump(file.c_str()), const char*) << file;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Image Read Error");
        EXPECT_EQ(store.sliceCount(), 0);
    }
}

TEST_F(SeriesFile, AFileWithoutSlicesIsAReadErrorAlsoForALoadedStore)
{
    // The slices already held come from an earlier series, not from this file.
    ImageStorage store;
    testing::internal::CaptureStdout();
    feedSeries(store, smallSeries(4));
    testing::internal::GetCapturedStdout();
    {
        std::ofstream out(path, std::ios::binary);
        out << "not a series file";
    }
    const std::string missing = "/nonexistent/volmesh/series.dump";
    for (const std::string& file : {path, missing}) {
        const DumpRead read(store, file);
        EXPECT_EQ(read.err, "Image Read Error") << file;
        EXPECT_EQ(read.thrown, "No images Error") << file;
        // The failed read keeps the four slices loaded earlier, and they can still be drawn.
        EXPECT_EQ(store.sliceCount(), 4) << file;
        EXPECT_TRUE(store.sliceReady()) << file;
    }
}

}  // namespace
