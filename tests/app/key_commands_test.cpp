// Character keys fed as event records: each command, with and without a volume.
#include <GL/freeglut.h>

#include <cmath>
#include <filesystem>

#include "meshfiles_fixtures.h"
#include "viewer_fixture.h"
#include "viewer_handlers.h"
#include "window_calls.h"

namespace {

// Eight 16 x 16 slices at position (10, 20, 30): a low value in the half with x < 8 and a high one
// in the other, for the key commands that need a volume.
TestSeries smallSeries()
{
    TestSeries s;
    s.width = 16;
    s.height = 16;
    s.slices = 8;
    s.rfov = 16;
    s.thick = 2;
    s.position[0] = 10;
    s.position[1] = 20;
    s.position[2] = 30;
    s.value = [](int x, int, int) { return x < 8 ? -1000 : 500; };
    return s;
}

// One key and the bool member of Viewer that it flips, reached through the member pointer.
struct ToggleCase {
    char key;
    bool Viewer::*field;
};

class KeyCommands : public ViewerTest {};

TEST_F(KeyCommands, TogglesFlipTheirFieldInBothCasesAndRedraw)
{
    const ToggleCase cases[] = {{'\t', &Viewer::imageInFront}, {'m', &Viewer::showMarkers},
                                {'o', &Viewer::halfTransparent}, {'z', &Viewer::clipZeroPlane},
                                {'s', &Viewer::syncCenter}};
    for (const ToggleCase& c : cases) {
        SCOPED_TRACE(c.key);
        // Each key is pressed in lower then upper case, so the field is flipped twice and ends
        // where it began, with one redisplay per press. The count is reset for the next case.
        const bool before = v().*c.field;
        key(c.key);
        EXPECT_EQ(v().*c.field, !before);
        key(std::toupper(c.key));
        EXPECT_EQ(v().*c.field, before);
        EXPECT_EQ(callLog().redisplays, 2);
        callLog().redisplays = 0;
    }
}

TEST_F(KeyCommands, CyclesOfSphereModeAndCullMode)
{
    for (int i = 1; i <= 5; ++i) {
        // l and L alternate and both advance sphereMode: after i presses it is i % 5, so the fifth
        // press wraps back to 0.
        key(i % 2 ? 'l' : 'L');
        EXPECT_EQ(v().sphereMode, i % 5);
    }
    for (int i = 1; i <= 3; ++i) {
        // p steps through three cull modes; the third press returns to 0.
        key('p');
        EXPECT_EQ(v().cullMode, i % 3);
    }
}

TEST_F(KeyCommands, UnknownKeyDoesNothingAndEveryKeyHidesTheHelp)
{
    // An unknown key asks for no redraw unless the help was showing.
    key('#');
    EXPECT_EQ(callLog().redisplays, 0);
    v().showHelp = true;
    key('#');
    EXPECT_FALSE(v().showHelp);
    EXPECT_EQ(callLog().redisplays, 1);  // the help leaves the screen
}

TEST_F(KeyCommands, VolumeKeysWithoutAVolumeChangeNothing)
{
    key('i');
    EXPECT_EQ(callLog().redisplays, 0);  // I without a volume: nothing at all
    key('n');
    key(' ');
    key('c');
    // Without a volume, imageSt stays null after every volume key.
    EXPECT_FALSE(v().imageSt);
}

TEST_F(KeyCommands, VolumeKeysWithAVolume)
{
    loadVolume(smallSeries());
    ImageStorage& image = *v().imageSt;
    key('i');
    EXPECT_FALSE(image.show2D);
    key('N');
    EXPECT_TRUE(image.knnOn);
    key(' ');
    EXPECT_TRUE(image.isTextureValid());
    key(' ');
    EXPECT_FALSE(image.isTextureValid());
    // One redisplay for each of the four keys. The second space drops the texture the first one
    // built.
    EXPECT_EQ(callLog().redisplays, 4);
}

TEST_F(KeyCommands, MarkersAddSwitchAndCentre)
{
    loadVolume(smallSeries());
    key('a');  // only marker 0: nothing at all
    EXPECT_EQ(callLog().redisplays, 0);
    EXPECT_EQ(v().currentMarker, 0);

    // Each v or V appends a copy of marker 0. Two presses give three markers, the last one holding
    // (4, 5, 6).
    v().markers[0] = {1, 2, 3};
    key('v');
    v().markers[0] = {4, 5, 6};
    key('V');
    ASSERT_EQ(v().markers.size(), 3u);
    EXPECT_EQ(v().currentMarker, 1);
    EXPECT_FLOAT_EQ(v().markers[2].x, 4);
    EXPECT_FLOAT_EQ(v().imageSt->cursorWorld[0], 4);  // the cursor follows marker 0

    // Switching to index i copies markers[i + 1] into marker 0: A gives index 0 and loads (1, 2,
    // 3), then a gives index 1 and loads (4, 5, 6).
    key('A');  // (1 + 1) mod 2
    EXPECT_EQ(v().currentMarker, 0);
    EXPECT_FLOAT_EQ(v().markers[0].x, 1);
    EXPECT_FLOAT_EQ(v().markers[0].z, 3);
    key('a');
    EXPECT_EQ(v().currentMarker, 1);
    EXPECT_FLOAT_EQ(v().markers[0].x, 4);

    // c moves the centre to marker 0.
    key('c');
    EXPECT_FLOAT_EQ(v().center[0], 4);
    EXPECT_FLOAT_EQ(v().center[2], 6);
}

TEST_F(KeyCommands, SyncCenterFollowsMarkerSwitches)
{
    v().markers = {{4, 5, 6}, {7, 8, 9}, {1, 1, 1}};
    v().currentMarker = 1;
    v().center[0] = v().center[1] = v().center[2] = -3;
    key('s');  // switched on: the centre jumps to marker 0
    EXPECT_TRUE(v().syncCenter);
    EXPECT_FLOAT_EQ(v().center[0], 4);
    EXPECT_FLOAT_EQ(v().center[1], 5);
    EXPECT_FLOAT_EQ(v().center[2], 6);
    v().markers[0] = {2, 2, 2};
    key('s');  // switched off: the centre stays
    EXPECT_FALSE(v().syncCenter);
    EXPECT_FLOAT_EQ(v().center[0], 4);
    // Switched on again, the centre takes marker 0's new value, 2. Then a wraps from index 1 to 0
    // and loads markers[1] = (7, 8, 9), and the centre follows.
    key('s');
    EXPECT_FLOAT_EQ(v().center[0], 2);
    key('a');
    EXPECT_FLOAT_EQ(v().center[0], 7);
    EXPECT_FLOAT_EQ(v().center[1], 8);
}

TEST_F(KeyCommands, ZeroResetsJunkViewAndCamera)
{
    loadSquares({{{0, 0, 0}, 50}, {{300, 0, 0}, 50}});
    cNameSpaceArray& meshes = store().root["meshes"].rNsa();
    meshes[0]["disablePaint"].rInt() = 1;
    meshes[1]["disablePaint"].rInt() = 1;
    store().junkView = true;
    v().cullMode = 2;
    v().zoom = 3;
    v().examine.examineManipulator.pan = {5, 6, 7};
    v().examine.examineManipulator.rotation = {0, 0, 0, 1};

    // 0 shows every mesh again, leaves the junk view, and puts cull mode, zoom and the camera back
    // to their start values.
    key('0');
    EXPECT_FALSE(store().junkView);
    EXPECT_EQ(meshes[0]["disablePaint"].rInt(), 0);
    EXPECT_EQ(meshes[1]["disablePaint"].rInt(), 0);
    EXPECT_FLOAT_EQ(v().center[0], store().center[0]);  // no volume: the meshes' centre
    EXPECT_EQ(v().cullMode, 0);
    EXPECT_FLOAT_EQ(v().zoom, 1);
    const nv::ExamineManipulator& cam = v().examine.examineManipulator;
    EXPECT_FLOAT_EQ(cam.pan.x, 0);
    EXPECT_FLOAT_EQ(cam.dolly.z, -1300);
    EXPECT_FLOAT_EQ(cam.rotation.x, -0.645169f);
    EXPECT_FLOAT_EQ(cam.rotation.w, -0.0573811f);

    loadVolume(smallSeries());
    v().center[0] = 0;
    key('0');
    // With a volume loaded, 0 centres on the volume and not on the meshes.
    EXPECT_FLOAT_EQ(v().center[0], v().imageSt->volumeCenter[0]);  // the volume wins
}

TEST_F(KeyCommands, ZeroWithoutMeshesStillResetsTheView)
{
    v().zoom = 2;
    key('0');
    EXPECT_FLOAT_EQ(v().zoom, 1);
    // Even with no meshes, 0 resets zoom and asks for one redraw.
    EXPECT_EQ(callLog().redisplays, 1);
}

TEST_F(KeyCommands, OneResetsOnlyTheView)
{
    v().zoom = 4;
    v().cullMode = 1;
    v().examine.examineManipulator.dollySpeed = 0.01f;
    // 1 restores zoom and dolly speed but keeps cull mode.
    key('1');
    EXPECT_FLOAT_EQ(v().zoom, 1);
    EXPECT_FLOAT_EQ(v().examine.examineManipulator.dollySpeed, 1);
    EXPECT_EQ(v().cullMode, 1);
}

TEST_F(KeyCommands, DeleteAndDMoveTheSelectedMeshAndTraceTheModifiers)
{
    loadSquares({{{0, 0, 0}, 50}, {{300, 0, 0}, 50}});
    cNameSpaceArray& meshes = store().root["meshes"].rNsa();
    store().selected = 1;
    CapturedStream out(std::cout);
    // d moves the selected mesh (index 1) out of view, and Delete (127) brings it back; mesh 0 is
    // left alone. Each key prints its modifier state, here 0.
    key('d');
    EXPECT_EQ(meshes[1]["disablePaint"].rInt(), 1);
    key(127);
    EXPECT_EQ(meshes[1]["disablePaint"].rInt(), 0);
    EXPECT_EQ(meshes[0]["disablePaint"].rInt(), 0);
    EXPECT_NE(out.text().find("              0 mod\n"), std::string::npos);

    // Esc clears the selection to -1, so D then has nothing to move.
    key(27);  // Esc
    EXPECT_EQ(store().selected, -1);
    key('D');  // no selection: nothing moves
    EXPECT_EQ(meshes[0]["disablePaint"].rInt(), 0);
    EXPECT_EQ(meshes[1]["disablePaint"].rInt(), 0);
}

TEST_F(KeyCommands, CtrlDAndCtrlSApplyTheBulkRules)
{
    loadSquares({{{0, 0, 0}, 50}, {{100000, 0, 0}, 50}});
    straightCamera();
    // A frame is drawn first, because the bulk rules read the matrices it leaves.
    frame();  // the rules use the matrices of the last frame
    cNameSpaceArray& meshes = store().root["meshes"].rNsa();
    // GLUT passes Ctrl-D as character 4 and Ctrl-S as 19. The mesh at x = 100000 lies off screen.
    key(4, GLUT_ACTIVE_CTRL);  // Ctrl-D: the far mesh is off screen
    EXPECT_EQ(meshes[0]["disablePaint"].rInt(), 0);
    EXPECT_EQ(meshes[1]["disablePaint"].rInt(), 1);

    meshes[1]["disablePaint"].rInt() = 0;
    key('d', GLUT_ACTIVE_CTRL);  // D with Ctrl held: the same rule
    EXPECT_EQ(meshes[1]["disablePaint"].rInt(), 1);

    meshes[1]["disablePaint"].rInt() = 0;
    store().selected = 0;
    // Ctrl-S keeps only what lies inside the box of the selected mesh 0, so the far mesh is
    // hidden.
    key(19, GLUT_ACTIVE_CTRL);  // Ctrl-S: outside the selected mesh's box
    EXPECT_EQ(meshes[0]["disablePaint"].rInt(), 0);
    EXPECT_EQ(meshes[1]["disablePaint"].rInt(), 1);
}

TEST_F(KeyCommands, FullScreenSavesAndRestoresTheWindowSize)
{
    // f records the 1024 x 900 size before going full screen. The reshape to 1280 x 1024 does not
    // replace the saved size, so F restores 1024 x 900 and places the window at (0, 0).
    key('f');
    EXPECT_TRUE(v().fullScreen);
    EXPECT_EQ(callLog().fullScreens, 1);
    EXPECT_EQ(v().savedWidth, 1024);
    EXPECT_EQ(v().savedHeight, 900);
    onReshape(v(), 1280, 1024);
    key('F');
    EXPECT_FALSE(v().fullScreen);
    const std::vector<std::pair<int, int>> expected = {{1024, 900}, {1024, 900}};
    EXPECT_EQ(callLog().reshapes, expected);
    ASSERT_EQ(callLog().positions.size(), 1u);
    EXPECT_EQ(callLog().positions[0], std::make_pair(0, 0));
}

TEST_F(KeyCommands, QEndsTheProgramWithStatusZero)
{
    key('q');
    key('Q');
    // q and Q each request exit status 0 and ask for no redraw.
    EXPECT_EQ(callLog().exits, std::vector<int>({0, 0}));
    EXPECT_EQ(callLog().redisplays, 0);
}

TEST(KeyCommandsExit, TheRealExitCallEndsWithStatusZero)
{
    // A fresh process: a fork would share this one's X connection.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(glutWindowCalls().exitProgram(0), ::testing::ExitedWithCode(0), "");
}

TEST_F(KeyCommands, XWritesTheJunkSetToResXWithoutRedraw)
{
    // The program writes res.x in the working directory, so the test switches into a temporary
    // one. Mesh 1, marked disabled, forms the junk set that x writes.
    TempDir dir;
    ScopedWorkDir cwd(dir.path());
    loadSquares({{{0, 0, 0}, 50}, {{300, 0, 0}, 50}});
    store().root["meshes"][1]["disablePaint"].rInt() = 1;
    key('x');
    EXPECT_EQ(callLog().redisplays, 0);
    const std::string text = readFile(dir / "res.x");
    // The file must open with the DirectX text header.
    EXPECT_EQ(text.rfind("xof 0302txt 0064", 0), 0u);
}

}  // namespace
