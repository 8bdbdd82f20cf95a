// The real program on a head phantom: the window and the slice view, meshes on
// Enter, a right-click selection, D, X and F2, and Q.
#include <algorithm>
#include <filesystem>

#include "e2e_fixture.h"
#include "gpu_test_window.h"
#include "image_storage.h"
#include "mesh_load.h"
#include "mesh_prepare.h"

namespace {

int triangleCount(const varRef& record) { return record["verti"].rCa().height; }

// Triangle counts of the meshes the viewer makes from the phantom at its start
// level, marched and split here the same way.
std::vector<int> expectedMeshSizes(const std::string& dir)
{
    testGpuContext();
    ImageStorage image;
    image.entry = 1;
    image.reject = true;
    image.dicomRead(dir.c_str(), nullptr, false);
    image.halfRange = image.sliceCount();
    image.marchMesh(1);
    float center[3], size[3];
    prepareMeshTree(image.Result, center, size, false, false, true);
    std::vector<int> sizes;
    const cNameSpaceArray& meshes = image.Result["meshes"].rNsa();
    for (int i = 0; i < meshes.size(); ++i) sizes.push_back(triangleCount(meshes[i]));
    std::sort(sizes.rbegin(), sizes.rend());
    return sizes;
}

int trianglesInFile(const std::string& path)
{
    varRef root;
    root.create(tNameSpace);
    loadMeshFile(root, path.c_str());
    int n = 0;
    const cNameSpaceArray& meshes = root["meshes"].rNsa();
    for (int i = 0; i < meshes.size(); ++i) n += triangleCount(meshes[i]);
    return n;
}

class ViewerRun : public ProgramRun {};

TEST_F(ViewerRun, SliceViewMeshesSelectionJunkExportAndQuit)
{
    const std::string dir = work / "head";
    dicomfx::writePhantomSeries(dir, e2eHead());
    auto app = start({"-in", dir});
    ASSERT_TRUE(windowUp()) << app->out() << app->err();

    // The slice view: the square panel at the right edge shows the head.
    bool ok = false;
    Screenshot shot = grabUntil(
        [](const Screenshot& s) {
            return s.count(124, 0, 900, 900, nonBlack) > 20000 && s.count(32, 450, 88, 370, nonBlack) == 0;
        },
        &ok);
    shot.save("e2e_1_slice_view");
    ASSERT_TRUE(ok);
    EXPECT_EQ(shot.count(32, 450, 88, 370, nonBlack), 0);  // inside the panel frame, between its blocks
    EXPECT_LT(shot.count(300, 100, 600, 700, coloured), 2000);  // grey, but for the cursor's cube

    // Enter makes meshes: coloured pixels over the grey panel.
    tap("Return");
    shot = grabUntil([](const Screenshot& s) { return s.count(300, 100, 600, 700, coloured) > 20000; }, &ok);
    shot.save("e2e_2_meshes");
    ASSERT_TRUE(ok) << app->out();
    const int meshPixels = shot.count(0, 0, kWindowW, kWindowH, coloured);

    // A right click at the centre picks the skull.
    session.click(3, 512, 450);
    shot = grabUntil([](const Screenshot& s) { return s.count(300, 100, 600, 700, selectionColoured) > 10000; }, &ok);
    shot.save("e2e_3_selected");
    ASSERT_TRUE(ok);

    // D moves it to the junk set: the skull goes from the view.
    tap("d");
    shot = grabUntil([&](const Screenshot& s) { return s.count(0, 0, kWindowW, kWindowH, coloured) < meshPixels / 4; },
                     &ok);
    shot.save("e2e_4_moved_to_junk");
    ASSERT_TRUE(ok);

    // X writes the junk set to res.x in the working directory.
    tap("x");
    const std::string resX = work / "res.x";
    int written = -1;
    ASSERT_TRUE(waitUntil(
        [&] {
            if (!std::filesystem::exists(resX)) return false;
            try {
                written = trianglesInFile(resX);
                return written > 0;
            } catch (...) {
                return false;  // not there yet, or being written
            }
        },
        kActionSeconds));
    const std::vector<int> sizes = expectedMeshSizes(dir);
    ASSERT_GE(sizes.size(), 2u);  // the skull and the rod beside it
    EXPECT_EQ(written, sizes[0]);

    // F2 shows the junk set: the skull is back, still selected.
    tap("F2");
    shot = grabUntil([](const Screenshot& s) { return s.count(300, 100, 600, 700, selectionColoured) > 10000; }, &ok);
    shot.save("e2e_5_junk_view");
    ASSERT_TRUE(ok);

    quit(*app);
}

TEST_F(ViewerRun, ModifierKeysAloneDoNotDisturbTheViewer)
{
    const std::string dir = work / "head";
    dicomfx::writePhantomSeries(dir, e2eHead());
    auto app = start({"-in", dir, "-v", "1"});
    ASSERT_TRUE(windowUp());
    tap("Shift_L");
    tap("Control_L");
    tap("Alt_L");
    tap("F1");
    ASSERT_TRUE(waitUntil([&] { return app->out().find("event::key <tInt> = 1\n") != std::string::npos; },
                          kActionSeconds));
    const std::string out = app->out();
    for (int code = 112; code <= 117; ++code)
        EXPECT_EQ(out.find("event::key <tInt> = " + std::to_string(code) + "\n"), std::string::npos) << code;
    quit(*app);
}

}  // namespace
