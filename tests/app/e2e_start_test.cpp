// Start-up paths of the real program: "-out" conversion, a mesh file, and
// inputs that load nothing.
#include <filesystem>

#include "e2e_fixture.h"
#include "failed_write.h"
#include "file_bytes.h"
#include "gpu_test_window.h"
#include "image_storage.h"
#include "mesh_writers.h"
#include "output_bounds.h"
#include "volume_test_series.h"

namespace {

// Counts matches by restarting the search one character past each hit, so overlapping matches
// count: countOf("aaa", "aa") finds 0, then 1, and returns 2.
size_t countOf(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class StartRun : public ProgramRun {};

TEST_F(StartRun, OutWritesTheSeriesFileAndExitsWithoutTheViewerWindow)
{
    const std::string dir = work / "head";
    const dicomfx::Phantom p = e2eHead();
    dicomfx::writePhantomSeries(dir, p);
    const std::string file = work / "head.vms";
    // The watch starts before the program does, so every top-level window the conversion makes is
    // counted.
    session.watchTopLevel();
    auto app = start({"-in", dir, "-out", file});
    const std::optional<int> status = app->waitExit(kStartSeconds);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(app->out().find("TRY?"), std::string::npos);  // ended before the callbacks
    // Only the 10 x 10 window that carries the GL context was made and shown;
    // the conversion ended before the viewer's 1024 x 900 was asked for.
    const XSession::TopLevelActivity windows = session.topLevelActivity();
    EXPECT_EQ(windows.created, 1);
    EXPECT_LE(windows.mapped, 1);
    EXPECT_EQ(windows.widest, 10);
    EXPECT_EQ(windows.tallest, 10);
    EXPECT_FALSE(session.windowShown("glutFrame", 10, 10));  // gone with the process

    // The series file is read back in this process, so the check rests on what was written (slice
    // count and width) rather than on the program's own messages.
    testGpuContext();
    ImageStorage image;
    image.readDump(file.c_str());
    EXPECT_EQ(image.sliceCount(), p.slices);
    EXPECT_EQ(image.dataX, p.cols);
}

TEST_F(StartRun, SeriesFileOpensWithTheStartLevel)
{
    const std::string dir = work / "head";
    dicomfx::writePhantomSeries(dir, e2eHead());
    const std::string file = work / "head.vms";
    // The conversion runs to exit first and before the watch starts, so its small GL window is not
    // counted among the viewer's windows below.
    ASSERT_EQ(start({"-in", dir, "-out", file})->waitExit(kStartSeconds), std::optional<int>(0));

    session.watchTopLevel();
    auto app = start({"-in", file, "-l", "300", "-p", "1"});
    ASSERT_TRUE(windowUp());
    // The same watch as in the conversion sees the viewer's window.
    const XSession::TopLevelActivity windows = session.topLevelActivity();
    EXPECT_EQ(windows.created, 1);
    EXPECT_GE(windows.mapped, 1);
    EXPECT_EQ(windows.widest, 1024);
    EXPECT_EQ(windows.tallest, 900);
    bool ok = false;
    const Screenshot shot =
        grabUntil([](const Screenshot& s) { return s.count(300, 100, 600, 700, coloured) > 10000; }, &ok);
    shot.save("e2e_series_file_bone_level");
    EXPECT_TRUE(ok);
    // This input must still bring the mesh reader's message, as it does for the bad inputs below.
    EXPECT_NE(app->out().find("Mesh Read Error"), std::string::npos);
    quit(*app);
}

TEST_F(StartRun, MeshFileStartsWithMeshesMadeOnce)
{
    // A tetrahedron of 100 mm.
    varRef record;
    record.create(tNameSpace);
    record.add("vert", cArray(tFloat, 3, 4, 1));
    record.add("verti", cArray(tInt, 3, 4, 1));
    // The origin and a point 100 along each axis; each row of the index array below is one face.
    const float v[12] = {0, 0, 0, 100, 0, 0, 0, 100, 0, 0, 0, 100};
    const int t[12] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    std::copy(v, v + 12, record["vert"].rCa().ptr<float>());
    std::copy(t, t + 12, record["verti"].rCa().ptr<int>());
    varRef tree;
    tree.create(tNameSpace);
    tree.add("meshes", cNameSpaceArray());
    // The record goes into the "meshes" array of the root tree, the layout writeX is given.
    tree["meshes"].rNsa().push_back(record);
    const std::string file = work / "tetra.x";
    writeX(tree, file);

    auto app = start({"-in", file, "-m", "0"});
    ASSERT_TRUE(windowUp());
    bool ok = false;
    const Screenshot shot =
        grabUntil([](const Screenshot& s) { return s.count(0, 0, kWindowW, kWindowH, coloured) > 5000; }, &ok);
    shot.save("e2e_mesh_file");
    EXPECT_TRUE(ok);
    const std::string out = app->out();
    EXPECT_EQ(out.find("Mesh Read Error"), std::string::npos);
    EXPECT_NE(out.find("root"), std::string::npos);
    // Exactly one "Mess Init" line: the meshes are made once. This count also keeps the next check
    // from passing on npos.
    EXPECT_EQ(countOf(out, "Mess Init \"Mess Init\"\n"), 1u);
    EXPECT_LT(out.find("TRY?"), out.find("Mess Init"));
    quit(*app);
}

// "-out" into a place that cannot take the series file: the program says why,
// keeps the earlier file and opens the empty viewer, as it always did for a
// folder that does not exist.
enum class OutPlace { MissingFolder, FolderIsAFile, FileSizeLimit };

class UnwritableOut : public ProgramRun, public ::testing::WithParamInterface<OutPlace> {};

TEST_P(UnwritableOut, SaysWhyKeepsTheEarlierFileAndOpensTheEmptyViewer)
{
    const std::string dir = work / "head";
    dicomfx::writePhantomSeries(dir, e2eSmallHead());
    const std::string folder = work / "out";
    std::filesystem::create_directories(folder);
    // This text is only used by FileSizeLimit, to show that the earlier file survives.
    const std::string earlier = "the earlier series file\n";
    std::string file = folder + "/head.vms";
    std::string reason;
    // The argument list is built here, not by start(), so that FileSizeLimit can put a shell in
    // front of the program.
    std::vector<std::string> argv{volmeshPath(), "-in", dir, "-out"};
    switch (GetParam()) {
    case OutPlace::MissingFolder:
        file = folder + "/missing/head.vms";
        reason = "No such file or directory";
        break;
    case OutPlace::FolderIsAFile:
        dicomfx::writeTextFile(folder + "/plain", "a file, not a folder\n");
        file = folder + "/plain/head.vms";
        reason = "Not a directory";
        break;
    case OutPlace::FileSizeLimit:
        // A file already stands at the target, so the check at the end can see that the failed
        // write left it as it was.
        dicomfx::writeTextFile(file, earlier);
        // The series file takes about 270 kB; files may grow to 128 kB (256 blocks of 512 bytes).
        argv.insert(argv.begin(), {"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 256; exec \"$0\" \"$@\""});
        reason = "File too large";
        break;
    }
    argv.push_back(file);
    // The folder listing is taken before the run and compared after it, so the failed write must
    // leave no new or removed name.
    const std::vector<std::string> before = namesIn(folder);
    ChildProcess app(argv, work.path(), {"DISPLAY=" + server.display()});
    ASSERT_TRUE(windowUp()) << app.err();
    bool ok = false;
    // No non-black pixel in the central block: the viewer opened without a volume.
    grabUntil([](const Screenshot& s) { return s.count(300, 100, 600, 700, nonBlack) == 0; }, &ok);
    EXPECT_TRUE(ok) << "no volume is shown";
    quit(app);

    const std::string err = app.err();
    EXPECT_NE(err.find("Cannot write " + file + ": " + reason + "\n"), std::string::npos) << err;
    // The reason is given once, not once per attempt.
    EXPECT_EQ(countOf(err, "Cannot write"), 1u);
    EXPECT_EQ(namesIn(folder), before);
    if (GetParam() == OutPlace::FileSizeLimit) {
        EXPECT_EQ(readFile(file), earlier);
    }
}

INSTANTIATE_TEST_SUITE_P(Places, UnwritableOut,
                         ::testing::Values(OutPlace::MissingFolder, OutPlace::FolderIsAFile, OutPlace::FileSizeLimit),
                         [](const ::testing::TestParamInfo<OutPlace>& info) {
                             switch (info.param) {
                             case OutPlace::MissingFolder: return std::string("MissingFolder");
                             case OutPlace::FolderIsAFile: return std::string("FolderIsAFile");
                             // The default case names FileSizeLimit, the only value left.
                             default: return std::string("FileSizeLimit");
                             }
                         });

// SeriesHead: a series file that holds a head of 16384 x 16384 and nothing
// else. DeepBlocks: DirectX text of 40,000 opening braces, then 40,000 names.
// NestedMeshes: 100,000 empty meshes inside 14 nested frames.
enum class BadInput { Garbage, Missing, NoImages, SeriesHead, DeepBlocks, NestedMeshes };

class BadStart : public ProgramRun, public ::testing::WithParamInterface<BadInput> {};

TEST_P(BadStart, ReportsAndRunsWithoutAVolume)
{
    std::string input;
    switch (GetParam()) {
    case BadInput::Garbage:
        input = work / "garbage.bin";
        // The text opens with 5000 DEL bytes, then plain text that is neither a mesh nor a series.
        dicomfx::writeTextFile(input, std::string(5000, '\x7f') + "not a mesh, not a series");
        break;
    case BadInput::Missing:
        // Nothing is created at this path.
        input = work / "no_such_path";
        break;
    case BadInput::NoImages:
        input = work / "empty_dir";
        // A folder holding only a subfolder and a text file: something to scan, but no images.
        std::filesystem::create_directories(input + "/sub");
        dicomfx::writeTextFile(input + "/readme.txt", "no images here\n");
        break;
    case BadInput::SeriesHead:
        input = work / "head.vms";
        // The peak-memory check at the end must hold even for a head that claims this size.
        writeSeriesHeadAlone(input, 16384, 16384);
        break;
    case BadInput::DeepBlocks: {
        input = work / "deep.x";
        // 40,000 opening braces, then 40,000 lines holding one name each, and no closing brace.
        std::string text(40000, '{');
        for (int i = 0; i < 40000; ++i) text += "a\n";
        dicomfx::writeTextFile(input, text);
        break;
    }
    case BadInput::NestedMeshes: {
        input = work / "nested.x";
        // A DirectX text header, so the file reaches the mesh reader.
        std::string text = "xof 0302txt 0064\n";
        for (int i = 0; i < 14; ++i) text += "Frame a{\n";
        for (int i = 0; i < 100000; ++i) text += "Mesh{0;0;}\n";
        for (int i = 0; i < 14; ++i) text += "}\n";
        dicomfx::writeTextFile(input, text);
        break;
    }
    }
    auto app = start({"-in", input});
    ASSERT_TRUE(windowUp()) << app->err();

    // Running, without a volume: no slice panel; Enter, a click and Up change nothing.
    tap("Return");
    // Button 3 at the window centre, the click that picks a mesh in the viewer test.
    session.click(3, 512, 450);
    tap("Up");
    bool ok = false;
    const Screenshot shot =
        grabUntil([](const Screenshot& s) { return s.count(300, 100, 600, 700, nonBlack) == 0; }, &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(app->running());
    quit(*app);

    // Standard output goes to a file, flushed at the end.
    const std::string out = app->out();
    EXPECT_NE(out.find("Mesh Read Error"), std::string::npos);
    // The mesh error comes before "TRY?". The next line checks that "TRY?" is present, since a
    // missing one (npos) would let this check pass.
    EXPECT_LT(out.find("Mesh Read Error"), out.find("TRY?"));
    EXPECT_NE(out.find("TRY?"), std::string::npos);
    EXPECT_EQ(out.find("ERRPR"), std::string::npos);
    // What a file costs is bounded by what it holds.
    const uint64_t bytes = std::filesystem::is_regular_file(input) ? std::filesystem::file_size(input) : 0;
    EXPECT_LE(out.size(), stdoutBound(bytes));
    EXPECT_LE(app->err().size(), kStderrBound);
    // The whole program stays under the shared peak, whatever size the input claims.
    EXPECT_LT(app->peakKb(), kPeakKb);
}

INSTANTIATE_TEST_SUITE_P(Inputs, BadStart,
                         ::testing::Values(BadInput::Garbage, BadInput::Missing, BadInput::NoImages,
                                           BadInput::SeriesHead, BadInput::DeepBlocks, BadInput::NestedMeshes),
                         [](const ::testing::TestParamInfo<BadInput>& info) {
                             switch (info.param) {
                             case BadInput::Garbage: return std::string("Garbage");
                             case BadInput::Missing: return std::string("Missing");
                             case BadInput::NoImages: return std::string("NoImages");
                             case BadInput::SeriesHead: return std::string("SeriesHead");
                             case BadInput::DeepBlocks: return std::string("DeepBlocks");
                             default: return std::string("NestedMeshes");
                             }
                         });

}  // namespace
