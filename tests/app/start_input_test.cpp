// Start-up's three-way load of "-in": mesh file, series file, DICOM directory.
#include "bio.h"
#include "dicom_fixtures.h"
#include "init_and_run.h"
#include "meshfiles_fixtures.h"
#include "mesh_writers.h"
#include "options.h"
#include "viewer_fixture.h"

namespace {

// Runs loadStartInput on the fixture's viewer for one "-in" value and returns what it printed to
// std::cout, so each test can check both the printed messages and the stores that were built.
class StartInput : public ViewerTest {
protected:
    std::string load(const std::string& input)
    {
        optInput = input;
        // Drops the store that SetUp made, so a later ASSERT_TRUE(v().meshSt) shows that
        // loadStartInput built a mesh store of its own.
        v().meshSt.reset();
        CapturedStream out(std::cout);
        loadStartInput(v());
        return out.text();
    }
    // Per-test directory for the files the tests write; dir / "name" gives a path that load takes
    // as a std::string.
    dicomfx::TempDir dir;
};

// Uses a separate Viewer so the values come from setCameraStart alone, not from anything the
// fixture's SetUp did afterwards.
TEST_F(StartInput, TheCameraStartsAtTheViewResetValuesAndPansWithCtrlLeft)
{
    Viewer fresh;
    setCameraStart(fresh);
    const nv::ExamineManipulator& cam = fresh.examine.examineManipulator;
    EXPECT_EQ(cam.panButton, nv::MouseButtonLeft);
    EXPECT_EQ(cam.panModifier, nv::ModifierCtrl);
    EXPECT_EQ(cam.rotateButton, nv::MouseButtonLeft);
    EXPECT_FLOAT_EQ(cam.dolly.z, -1300);
    EXPECT_FLOAT_EQ(cam.dollySpeed, 1);
    EXPECT_FLOAT_EQ(cam.panSpeed, 1);
    const float rotation[4] = {cam.rotation.x, cam.rotation.y, cam.rotation.z, cam.rotation.w};
    const float expected[4] = {-0.645169f, 0.0669568f, -0.758934f, -0.0573811f};
    // The streamed index names which quaternion component failed.
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(rotation[i], expected[i]) << i;
    EXPECT_FLOAT_EQ(cam.pan.x, 0);
    EXPECT_FLOAT_EQ(cam.pan.y, 0);
    EXPECT_FLOAT_EQ(cam.pan.z, 0);
    EXPECT_FLOAT_EQ(fresh.zoom, 1);
}

// A mesh file leaves no image store, changes the rotation away from its start value, sets the zoom
// range and optProcess, and keeps minMeshSize at 0 even though optMinMeshSize is 150.
TEST_F(StartInput, AMeshFileTurnsTheCameraWidensTheZoomAndMakesMeshes)
{
    // One mesh record made of nine coordinates and one index triple.
    varRef tree = meshTree({meshRecord({0, 0, 0, 10, 0, 0, 0, 10, 0}, {0, 1, 2})});
    writeX(tree, dir / "m.x");
    const std::string out = load(dir / "m.x");
    EXPECT_EQ(out.find("Mesh Read Error"), std::string::npos);
    EXPECT_NE(out.find("root"), std::string::npos);
    EXPECT_NE(out.find("TRY?"), std::string::npos);
    const nv::quaternion& q = v().examine.examineManipulator.rotation;
    EXPECT_FLOAT_EQ(q.x, 0.627331f);
    EXPECT_FLOAT_EQ(q.w, -0.778037f);
    EXPECT_FLOAT_EQ(v().maxZoom, 200);
    EXPECT_FLOAT_EQ(v().minZoom, 0.01f);
    EXPECT_TRUE(optProcess);
    EXPECT_FALSE(v().imageSt);
    EXPECT_EQ(store().minMeshSize, 0);
}

// A series file is accepted only after the mesh read has failed, and it takes both optLevel and
// optMinMeshSize.
TEST_F(StartInput, ASeriesFileTakesTheStartLevelAndMinimumMeshSize)
{
    TestSeries s;
    writeSeriesFile(dir / "s.vms", s);
    optLevel = 120;
    optMinMeshSize = 40;
    const std::string out = load(dir / "s.vms");
    // find returns npos when the text is absent, and npos is never less than anything, so this
    // fails if "Mesh Read Error" is missing or comes after "TRY?".
    EXPECT_LT(out.find("Mesh Read Error"), out.find("TRY?"));
    ASSERT_TRUE(v().imageSt);
    EXPECT_EQ(v().imageSt->level, 120);
    EXPECT_EQ(store().minMeshSize, 40);
    EXPECT_FLOAT_EQ(v().center[0], v().imageSt->volumeCenter[0]);
    EXPECT_FLOAT_EQ(v().markers[0].y, v().imageSt->volumeCenter[1]);
    EXPECT_FALSE(optProcess);
}

// optLevel is set to 100 but ignored here: the level stays -450 and minMeshSize becomes 150.
TEST_F(StartInput, ADicomDirectoryKeepsTheStoresOwnLevel)
{
    dicomfx::Phantom p;
    dicomfx::writePhantomSeries(dir / "series", p);
    optLevel = 100;
    load(dir / "series");
    ASSERT_TRUE(v().imageSt);
    EXPECT_EQ(v().imageSt->level, -450);
    EXPECT_EQ(v().imageSt->sliceCount(), p.slices);
    EXPECT_EQ(store().minMeshSize, 150);
}

TEST_F(StartInput, NothingToLoadLeavesTheViewerWithoutAVolume)
{
    // Three inputs that load nothing: an empty string, a path that does not exist, and the
    // temporary directory itself.
    for (const std::string& input : {std::string(), dir / "missing", dir.path()}) {
        SCOPED_TRACE(input);
        // Captures std::cerr so the error output of the failed reads does not reach the test log.
        CapturedStream err(std::cerr);
        const std::string out = load(input);
        EXPECT_LT(out.find("Mesh Read Error"), out.find("TRY?"));
        EXPECT_NE(out.find("TRY?"), std::string::npos);
        EXPECT_FALSE(v().imageSt);
        ASSERT_TRUE(v().meshSt);
        EXPECT_FALSE(store().root.exists("meshes"));
        EXPECT_EQ(store().minMeshSize, 0);
    }
}

// The file holds only a "name" entry, so the read succeeds but finds no meshes.
TEST_F(StartInput, AGarbageFileLeavesNothingHalfReadInTheStore)
{
    // A value-tree file that reads but holds no meshes: the load fails after
    // filling the root.
    {
        varRef block;
        block.create(tNameSpace);
        block.add("name", "not a mesh");
        // The enclosing block ends the file object before load opens the same path.
        BIOfs file((dir / "g.vt").c_str(), true);
        block.write(file);
    }
    CapturedStream err(std::cerr);
    const std::string out = load(dir / "g.vt");
    EXPECT_NE(out.find("Mesh Read Error"), std::string::npos) << out;
    EXPECT_FALSE(v().imageSt);
    // The "name" entry that was read must not remain in root once the load has failed.
    EXPECT_FALSE(store().root.exists("name"));
}

}  // namespace
