/*
 * Drives DicomReader1 end to end on phantom series written to temporary directories. Each test
 * sends a request through ReadRun and inspects the collected events: for a read, one head, the
 * slices in instance order, then one end record. The checks cover sample values (the modality
 * value plus 32768, kept in 16 bits), head and slice fields, trace and log output, choosing a
 * series by entry, reuse of a cached root index, and progress messages. They also cover the
 * sliceStep helper, the factory functions, and the pass-through of other events.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "dicom_test_util.h"
#include "step_factories.h"

using namespace dicomfx;
using namespace dicomtest;
namespace fs = std::filesystem;

namespace {
// A 16 × 16 phantom with the given series number and slice count; every other Phantom field keeps
// its default.
Phantom small(int series = 1, int slices = 6)
{
    Phantom p;
    p.rows = 16;
    p.cols = 16;
    p.slices = slices;
    p.seriesNumber = series;
    return p;
}

// Names of a namespace's entries as a sorted set, so a test can compare the exact key set whatever
// the entry order.
std::set<std::string> keysOf(const varRef& ns)
{
    std::set<std::string> keys;
    for (const auto& e : ns.rNs().entries()) keys.insert(e.first);
    return keys;
}

// firstData is the sink index of slice 0, and slices must follow it contiguously in z order. Each
// must be a one-deep unsigned short array of the phantom's size with every sample equal to
// expectedSample. at() throws if the sink holds too few events.
void expectSamples(const Phantom& p, const CollectSink& sink, int firstData)
{
    for (int z = 0; z < p.slices; ++z) {
        const varRef& im = sink.events.at(static_cast<size_t>(firstData + z));
        const cArray& data = im["data"].rCa();
        ASSERT_EQ(data.elemType, int(tUshort));
        ASSERT_EQ(data.width, p.cols);
        ASSERT_EQ(data.height, p.rows);
        ASSERT_EQ(data.depth, 1);
        const unsigned short* s = data.ptr<unsigned short>();
        for (int y = 0; y < p.rows; ++y)
            for (int x = 0; x < p.cols; ++x)
                ASSERT_EQ(s[y * p.cols + x], expectedSample(p, x, y, z)) << "at " << x << "," << y << "," << z;
    }
}
}  // namespace

TEST(DicomReader, SamplesAreModalityValuePlus32768)
{
    struct Case {
        const char* name;
        int bits;
        bool isSigned;
        double slope, intercept;
        int sphere, air;
        double vmin, vmax;
    };
    // vmin and vmax are the stored range passed through slope and intercept: 12 bit unsigned
    // 0..4095 with intercept -1024 gives -1024..3071, slope 2 gives 2 × 4095 - 1024 = 7166, and 16
    // bit unsigned gives 65535 - 1024 = 64511.
    const Case cases[] = {
        {"12 bit unsigned", 12, false, 1, -1024, 1000, -1000, -1024, 3071},
        {"12 bit signed", 12, true, 1, 0, 1000, -1000, -2048, 2047},
        {"16 bit signed", 16, true, 1, 0, 30000, -30000, -32768, 32767},
        {"16 bit unsigned", 16, false, 1, -1024, 60000, -1000, -1024, 64511},
        {"slope 2", 12, false, 2, -1024, 1000, -1000, -1024, 7166},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Phantom p = small();
        p.bitsStored = c.bits;
        p.signedPixels = c.isSigned;
        p.slope = c.slope;
        p.intercept = c.intercept;
        p.sphereValue = c.sphere;
        p.airValue = c.air;
        writePhantomSeries(dir.path(), p);
        ReadRun run(request(dir.path()));
        ASSERT_EQ(run.error, "");
        // One head, six slices (small's default) and one end record.
        ASSERT_EQ(run.sink.events.size(), 8u);
        expectSamples(p, run.sink, 1);
        // The sphere's centre in Hounsfield units.
        const varRef& mid = run.head(1 + p.slices / 2);
        const int centre = mid["data"].rCa().ptr<unsigned short>()[(p.rows / 2) * p.cols + p.cols / 2];
        // The mask keeps the sum to 16 bits: 1000 gives 33768, but the 16 bit unsigned sphere of
        // 60000 gives 92768, which wraps to 27232.
        EXPECT_EQ(centre, (c.sphere + 32768) & 0xFFFF);
        EXPECT_EQ(mid["vmin"].rDouble(), c.vmin);
        EXPECT_EQ(mid["vmax"].rDouble(), c.vmax);
    }
}

TEST(DicomReader, SamplesIgnoreDisplayInversionAndStorageWidth)
{
    struct Case {
        const char* name;
        int bits;
        const char* photometric;
    };
    // An inverted grey scale is a matter of display; 8 stored bits still give
    // 16-bit samples of the modality value.
    const Case cases[] = {{"MONOCHROME1", 12, "MONOCHROME1"}, {"8 bits stored", 8, "MONOCHROME2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Phantom p = small(1, 3);
        p.bitsStored = c.bits;
        p.intercept = -100;
        p.sphereValue = 100;
        p.airValue = -50;
        TempDir dir;
        for (int z = 0; z < p.slices; ++z)
            writeSlice(dir / sliceFileName(p, z), p, z, setTag(DCM_PhotometricInterpretation, c.photometric));
        ReadRun run(request(dir.path()));
        ASSERT_EQ(run.error, "");
        // One head, three slices, one end record.
        ASSERT_EQ(run.sink.events.size(), 5u);
        expectSamples(p, run.sink, 1);
    }
}

TEST(DicomReader, HeadSlicesAndEndOfOneSeries)
{
    TempDir dir;
    const Phantom p = small(4, 6);
    const std::vector<std::string> paths = writePhantomSeries(dir.path(), p);
    ReadRun run(request(dir.path(), 1, 1));
    ASSERT_EQ(run.error, "");
    EXPECT_EQ(run.sink.types(), (std::vector<int>{STEP_HEAD, STEP_DATA, STEP_DATA, STEP_DATA, STEP_DATA, STEP_DATA,
                                                  STEP_DATA, STEP_END}));
    const varRef& head = run.head();
    EXPECT_EQ(keysOf(head), (std::set<std::string>{"bp", "dataFormat", "dataType", "dataX", "dataY", "entries", "entry",
                                                   "eventType", "filename", "imageThick_mm", "numDataEvents",
                                                   "reject", "root", "seriesArrayHeader"}));
    EXPECT_EQ(head["dataType"].rInt(), int(STEP_DATA_SLICES));
    EXPECT_EQ(head["filename"].rString(), dir.path());
    EXPECT_EQ(head["reject"].rInt(), 1);
    EXPECT_EQ(head["entry"].rInt(), 1);
    EXPECT_EQ(head["entries"].rInt(), 1);
    EXPECT_EQ(head["dataX"].rInt(), 16);
    EXPECT_EQ(head["dataY"].rInt(), 16);
    // The signed step between slice positions: the phantom's positions fall by 2.5 mm per slice.
    EXPECT_EQ(head["imageThick_mm"].rFloat(), -2.5f);
    EXPECT_EQ(head["dataFormat"].rString(), "CPU::u_1x16");
    EXPECT_EQ(head["numDataEvents"].rInt(), 6);
    const varRef& bp = head["bp"];
    EXPECT_EQ(keysOf(bp), (std::set<std::string>{"ImagePositionX", "ImagePositionY", "ImagePositionZ", "imageThick",
                                                 "pixelSpacing_mm", "rfov_mm"}));
    EXPECT_EQ(bp["ImagePositionX"].rFloat(), -8.0f);
    EXPECT_EQ(bp["ImagePositionY"].rFloat(), -8.0f);
    EXPECT_EQ(bp["ImagePositionZ"].rFloat(), 40.0f);
    EXPECT_EQ(bp["pixelSpacing_mm"].rFloat(), 0.5f);
    EXPECT_EQ(bp["imageThick"].rFloat(), -2.5f);
    // 16 columns at 0.5 mm give 8 mm.
    EXPECT_EQ(bp["rfov_mm"].rFloat(), 8.0f);

    // Slices in instance order, whatever the file names; descriptive strings on the first only.
    for (int z = 0; z < 6; ++z) {
        const varRef& im = run.head(1 + z);
        EXPECT_EQ(im["eventType"].rInt(), int(STEP_DATA));
        EXPECT_EQ(im["InstanceNumber"].rInt(), 1 + z);
        // The path is compared in canonical form, so the reader must report the resolved path of
        // each file.
        EXPECT_EQ(im["fullpath"].rString(), fs::canonical(paths[static_cast<size_t>(z)]).string());
        EXPECT_EQ(im.exists("Modality"), z == 0);
    }
    const varRef& first = run.head(1);
    EXPECT_EQ(first["Modality"].rString(), "CT");
    EXPECT_EQ(first["Manufacturer"].rString(), "volmesh");
    EXPECT_EQ(first["ManufacturersModelName"].rString(), "sphere phantom");
    EXPECT_EQ(first["ImageType"].rString(), "ORIGINAL\\PRIMARY\\AXIAL");
    EXPECT_EQ(first["StudyDate"].rString(), "20260101");
    EXPECT_EQ(first["StudyDescription"].rString(), "Sphere in air");
    EXPECT_EQ(first["SliceThickness"].rString(), "2.5");
    EXPECT_FALSE(first.exists("StationName"));
    // The end record holds nothing but its eventType.
    EXPECT_EQ(run.sink.events.back().rNs().size(), 1u);  // the end record: its type only

    // Each data event is a copy of its own, not the index's record.
    const varRef& indexed = head["root"]["seriesArray"][0]["images"][0];
    EXPECT_FALSE(indexed.exists("data"));
    // The index keeps no pixel data, and the sent event is a namespace distinct from the index's
    // record.
    EXPECT_NE(indexed.value(), first.value());
}

TEST(DicomReader, TraceLinesAndLogDumps)
{
    TempDir dir;
    writePhantomSeries(dir.path(), small(1, 3));
    ReadRun quiet(request(dir.path()));
    const std::string& out = quiet.out;
    // rfind at position 0 tests for a prefix. Construction prints the first trace line and
    // destruction the last, and "~DicomReader1\n" is exactly 14 characters.
    EXPECT_EQ(out.rfind("DicomReader1\n", 0), 0u);
    EXPECT_NE(out.find("\nimage0::InstanceNumber <tInt> = 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\n           -2.5 SliceThick\n"
                       "             16 image[\"imageW\"].rInt()\n"
                       "             16 image[\"imageH\"].rInt()\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.substr(out.size() - 14), "~DicomReader1\n");
    // Without "log", neither the root index nor the head is dumped.
    EXPECT_EQ(out.find("root::"), std::string::npos);
    EXPECT_EQ(out.find("Head::"), std::string::npos);

    varRef req = request(dir.path());
    req.add("log", 1);
    ReadRun verbose(req);
    const std::string& log = verbose.out;
    size_t rootDumps = 0;
    // Counts each occurrence once by searching again from one past the last match.
    for (size_t at = log.find("\nroot::pathArray <tNameSpaceArray>"); at != std::string::npos;
         at = log.find("\nroot::pathArray <tNameSpaceArray>", at + 1))
        ++rootDumps;
    EXPECT_EQ(rootDumps, 2u);  // after the scan and before sending
    EXPECT_NE(log.find("\nHead::dataX <tInt> = 16\n"), std::string::npos);
    EXPECT_NE(log.find("\nns::OK::seriesArray <tNameSpaceArray>"), std::string::npos);
    // The log flag travels on in the head.
    EXPECT_EQ(verbose.head()["log"].rInt(), 1);
}

TEST(DicomReader, EntryChoosesTheSeries)
{
    TempDir dir;
    writePhantomSeries(dir / "one", small(7, 3));
    writePhantomSeries(dir / "two", small(3, 2));
    struct Case {
        const char* entry;  // "" for a request without "entry"
        std::vector<int> seriesSent;
    };
    // Entries count from 1 over series 7 then series 3, and values past the end give the last
    // series. 0 and -2 send nothing. -1, no entry, and a string-valued entry send every series.
    const Case cases[] = {
        {"1", {7}}, {"2", {3}}, {"3", {3}}, {"99", {3}}, {"0", {}}, {"-1", {7, 3}}, {"-2", {}}, {"", {7, 3}}, {"text", {7, 3}},
    };
    for (const Case& c : cases) {
        varRef req = request(dir.path());
        // Cleared first so each case alone decides whether, and with what type, entry is present.
        req.remove("entry");
        if (std::string(c.entry) == "text")
            req.add("entry", std::string("1"));
        else if (*c.entry)
            req.add("entry", std::atoi(c.entry));
        ReadRun run(req);
        ASSERT_EQ(run.error, "") << c.entry;
        std::vector<int> sent;
        size_t slices = 0;
        bool firstOfSeries = false;
        for (const varRef& e : run.sink.events) {
            if (e["eventType"].rInt() == STEP_HEAD) {
                // -1 is replaced by the SeriesNumber of the head's slices, so a head followed by
                // no slice would stay -1 and fail the comparison.
                sent.push_back(-1);
                firstOfSeries = true;
                EXPECT_EQ(e["entries"].rInt(), 2);
                const cNameSpaceArray& list = e["seriesArrayHeader"].rNsa();
                ASSERT_EQ(list.size(), 2);
                EXPECT_EQ(list[0]["SeriesNumber"].rInt(), 7);
                EXPECT_EQ(list[0]["images"].rInt(), 3);
                EXPECT_EQ(list[1]["SeriesNumber"].rInt(), 3);
                EXPECT_EQ(list[1]["images"].rInt(), 2);
            } else if (e["eventType"].rInt() == STEP_DATA) {
                ++slices;
                sent.back() = e["SeriesNumber"].rInt();
                // Decoded with its header or in the pixel pass: the first
                // slice of each series sent has the descriptive strings.
                EXPECT_EQ(e.exists("Modality"), firstOfSeries) << c.entry;
                firstOfSeries = false;
            }
        }
        ASSERT_EQ(run.sink.events.back()["eventType"].rInt(), int(STEP_END)) << c.entry;
        size_t expectedSlices = 0;
        // Series 7 has three slices and series 3 has two.
        for (int s : c.seriesSent) expectedSlices += s == 7 ? 3 : 2;
        // One head per series sent, its slices, and a single end record.
        EXPECT_EQ(run.sink.events.size(), c.seriesSent.size() + expectedSlices + 1) << c.entry;
        EXPECT_EQ(slices, expectedSlices) << c.entry;
        EXPECT_EQ(sent, c.seriesSent) << c.entry;
        // Heads of a request for every series come in index order.
        if (c.seriesSent.size() == 2) {
            // Series 7's head is event 0, its slices are events 1 to 3, and series 3's head is
            // event 4.
            EXPECT_EQ(run.head(0)["numDataEvents"].rInt(), 3);
            EXPECT_EQ(run.head(4)["numDataEvents"].rInt(), 2);
        }
        if (c.seriesSent.size() == 1) {
            EXPECT_EQ(run.head()["numDataEvents"].rInt(), c.seriesSent[0] == 7 ? 3 : 2);
        }
    }
}

TEST(DicomReader, CachedRootIsUsedWithoutAScan)
{
    TempDir dir;
    Phantom first = small(1, 4);
    writePhantomSeries(dir / "a", first);
    ReadRun initial(request(dir.path()));
    ASSERT_EQ(initial.error, "");
    // The root the head carries is the index built by this first scan.
    const varRef root = initial.head()["root"];

    // Changes after the index was built: a new series (not seen) and new pixels (read).
    writePhantomSeries(dir / "b", small(2, 3));
    Phantom changed = first;
    changed.sphereValue = 500;
    // Same file names with new pixels: the cached index still points at these files, and their
    // samples must come out changed.
    writePhantomSeries(dir / "a", changed);

    varRef req = request(dir.path());
    // Supplying root skips the scan. Series 2 in "b" stays unknown (one entry), while the files in
    // "a" are read anew.
    req.add("root", root.rNs());
    ReadRun cached(req);
    ASSERT_EQ(cached.error, "");
    EXPECT_EQ(cached.head()["entries"].rInt(), 1);
    EXPECT_EQ(cached.head()["root"]["seriesArray"].value(), root["seriesArray"].value());  // shared, not copied
    // No "pathname" trace line appears, which marks the directory scan as skipped.
    EXPECT_EQ(cached.out.find("pathname"), std::string::npos);
    // One head, four slices, one end record.
    ASSERT_EQ(cached.sink.events.size(), 6u);
    expectSamples(changed, cached.sink, 1);
    EXPECT_EQ(cached.head(1)["Modality"].rString(), "CT");

    // A read without root scans again and now finds both series.
    ReadRun fresh(request(dir.path(), 0, -1));
    EXPECT_EQ(fresh.head()["entries"].rInt(), 2);
}

TEST(DicomReader, ProgressBeforeEveryEighthSlice)
{
    TempDir dir;
    Phantom p = small(1, 20);
    p.rows = p.cols = 8;
    writePhantomSeries(dir.path(), p);
    // Messages sent to the box while this lives are kept in order for BoxLog::items().
    BoxLog box;
    ReadRun run(request(dir.path()));
    ASSERT_EQ(run.error, "");
    std::vector<std::string> texts;
    std::vector<float> progress;
    bool reading = false;
    // Texts up to and including the first "Go Read Images" are collected. Every later item must
    // repeat that text and contributes only its progress value.
    for (const BoxLog::Item& item : BoxLog::items()) {
        if (!reading) {
            texts.push_back(item.text);
            reading = item.text == "Go Read Images";
            continue;
        }
        EXPECT_EQ(item.text, "Go Read Images");
        progress.push_back(item.progress);
    }
    // Instance numbers 10 and 20 announce themselves during the header pass (in file order).
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(std::set<std::string>(texts.begin(), texts.begin() + 2),
              (std::set<std::string>{"Index Files 10", "Index Files 20"}));
    // Before slices 0, 8 and 16 of 20: 0/20, 8/20 = 0.4, 16/20 = 0.8.
    EXPECT_EQ(progress, (std::vector<float>{0.0f, 0.4f, 0.8f}));
}

TEST(SliceStep, LargestChangeAlongOneAxisWithItsSign)
{
    struct Case {
        float first[3];
        float last[3];
        int count;
        float step;
    };
    // The axis with the largest absolute change, divided by count - 1 with its sign kept. For
    // (6,0,2) over 3 slices, X changes most, giving 6 / 2 = 3. For (0,-9,3) over 4, the result is
    // -9 / 3 = -3. A change under 0.01, or a single slice, gives 1.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, -5}, 3, -2.5f},
        {{0, 0, 0}, {6, 0, 2}, 3, 3.0f},
        {{0, 0, 0}, {0, -9, 3}, 4, -3.0f},
        {{1, 2, 3}, {1, 2, 3}, 5, 1.0f},     // no change
        {{0, 0, 0}, {0, 0, 0.005f}, 2, 1.0f},  // below 0.01
        {{0, 0, 0}, {0, 0, -7}, 1, 1.0f},    // one slice
        {{0, 0, 10}, {0, 0, 12}, 2, 2.0f},
    };
    const char* keys[] = {"ImagePositionX", "ImagePositionY", "ImagePositionZ"};
    for (const Case& c : cases) {
        varRef f, l;
        f.create(tNameSpace);
        l.create(tNameSpace);
        for (int a = 0; a < 3; ++a) {
            f.add(keys[a], c.first[a]);
            l.add(keys[a], c.last[a]);
        }
        EXPECT_EQ(sliceStep(f, l, c.count), c.step) << c.last[0] << " " << c.last[1] << " " << c.last[2];
    }
    // A missing key stops the search where it stands.
    varRef f, l;
    f.create(tNameSpace);
    l.create(tNameSpace);
    f.add("ImagePositionZ", 0.0f);
    l.add("ImagePositionZ", 4.0f);
    l.add("ImagePositionX", 40.0f);
    EXPECT_EQ(sliceStep(f, l, 3), 2.0f);
}

TEST(DicomReader, FactoriesAndPassThrough)
{
    // Construction prints the class name as a trace line.
    testing::internal::CaptureStdout();
    cChain* reader = create_dicom1();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "DicomReader1\n");
    EXPECT_STREQ(reader->className(), "DicomReader1");
    EXPECT_EQ(reader->typeIn, "CPU::ANY");
    EXPECT_EQ(reader->typeOut, "CPU::u_1x16");
    EXPECT_STREQ(getTypeIndicom1(), "CPU::ANY");
    EXPECT_STREQ(getTypeOutdicom1(), "CPU::u_1x16");

    CollectSink sink;
    reader->setNext(&sink);
    varRef other;
    other.create(tNameSpace);
    other.add("eventType", int(STEP_DATA));
    // An event that is not a head goes on unchanged: the sink receives the very same value.
    reader->process(other);
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0].value(), other.value());

    varRef noName;
    noName.create(tNameSpace);
    noName.add("eventType", int(STEP_HEAD));
    // A head without "filename" throws a C string. ADD_FAILURE records the case where nothing was
    // thrown.
    try {
        reader->process(noName);
        ADD_FAILURE();
    } catch (const char* text) {
        EXPECT_STREQ(text, "[filename] not found");
    }
    testing::internal::CaptureStdout();
    delete reader;
    // Destruction prints the matching closing trace line.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "~DicomReader1\n");
}
