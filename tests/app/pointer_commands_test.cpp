// Special keys, the wheel and the mouse buttons fed as event records.
#include <GL/freeglut.h>

#include <cmath>

#include "viewer_fixture.h"
#include "viewer_handlers.h"

namespace {

TestSeries rampSeries()
{
    TestSeries s;
    s.width = 32;
    s.height = 32;
    s.slices = 10;
    s.rfov = 32;
    s.thick = 1;
    // Every pixel of a slice holds z x 100, so each slice is uniform and its value tells which
    // slice it is.
    s.value = [](int, int, int z) { return z * 100; };
    return s;
}

class SpecialKeys : public ViewerTest {};

TEST_F(SpecialKeys, F1TogglesTheHelpAndAnyOtherKeyHidesIt)
{
    special(1);
    EXPECT_TRUE(v().showHelp);
    special(1);  // hidden by the key, shown again by F1
    EXPECT_TRUE(v().showHelp);
    special(5);  // F5: no command; it hides the help and redraws once for that
    EXPECT_FALSE(v().showHelp);
    // There are three redraws: one for each F1 and one for F5 hiding the help; the second F5 has
    // nothing to hide and draws nothing.
    EXPECT_EQ(callLog().redisplays, 3);
    special(5);
    EXPECT_EQ(callLog().redisplays, 3);
}

TEST_F(SpecialKeys, F2SwitchesTheShownSet)
{
    special(2);
    EXPECT_TRUE(store().junkView);
    special(2);
    EXPECT_FALSE(store().junkView);
}

TEST_F(SpecialKeys, UpAndDownWithoutAVolumeOnlyRedraw)
{
    // 101 is GLUT's Up and button 4 is the wheel going down; without a volume each one only
    // redraws, and marker zero stays put.
    special(101);
    mouse(4, 0, 5, 5);  // wheel down press
    EXPECT_EQ(callLog().redisplays, 2);
    EXPECT_FLOAT_EQ(v().markers[0].x, 0);
}

TEST_F(SpecialKeys, SliceStepsMoveMarkerZeroAndTheCentreWhenSynced)
{
    loadVolume(rampSeries());
    ImageStorage& image = *v().imageSt;
    const int start = image.currentSlice;
    // Up (101) and Page Up (104) step one slice forward, Page Down (105) and Down (103) step one
    // back, and marker zero follows the cursor's z.
    special(101);
    EXPECT_EQ(image.currentSlice, start + 1);
    EXPECT_FLOAT_EQ(v().markers[0].z, image.cursorWorld[2]);
    special(105);
    special(105);
    EXPECT_EQ(image.currentSlice, start - 1);
    // Only with syncCenter does the view centre follow the slice as well.
    v().syncCenter = true;
    mouse(3, 0, 5, 5);  // wheel up press steps like Up
    EXPECT_EQ(image.currentSlice, start);
    EXPECT_FLOAT_EQ(v().center[2], image.cursorWorld[2]);
    special(104);
    EXPECT_EQ(image.currentSlice, start + 1);
    special(103);
    EXPECT_EQ(image.currentSlice, start);
    mouse(3, 1, 5, 5);  // the wheel's release is ignored
    EXPECT_EQ(image.currentSlice, start);
}

class MouseCommands : public ViewerTest {};

TEST_F(MouseCommands, ShiftLeftDragZoomsExponentiallyWithinTheLimits)
{
    mouse(0, 0, 500, 300, GLUT_ACTIVE_SHIFT);
    EXPECT_TRUE(v().leftDrag);
    EXPECT_TRUE(v().zoomDrag);
    motion(500, 500);
    // 200 pixels down give e^0.2; the 5000-pixel drags would give e^5 and e^-5, which the limits
    // clamp to 30 and 0.3.
    EXPECT_NEAR(v().zoom, std::exp(0.2), 1e-5);
    motion(500, 300 + 5000);
    EXPECT_NEAR(v().zoom, 30.0, 1e-3);
    motion(500, 300 - 5000);
    EXPECT_NEAR(v().zoom, 0.3, 1e-5);
    mouse(0, 1, 500, 300, GLUT_ACTIVE_SHIFT);
    EXPECT_FALSE(v().leftDrag);
    const float zoom = v().zoom;
    motion(500, 900);  // released: motion does nothing
    EXPECT_FLOAT_EQ(v().zoom, zoom);
}

TEST_F(MouseCommands, WiderLimitsAfterAMeshFileLetTheZoomGoFurther)
{
    v().maxZoom = 200;
    mouse(0, 0, 500, 0, GLUT_ACTIVE_SHIFT);
    // 6000 pixels down would give e^6, about 403, so only the raised limit of 200 stops the zoom.
    motion(500, 6000);
    EXPECT_NEAR(v().zoom, 200.0, 0.01);
}

TEST_F(MouseCommands, LeftDragWithoutModifierRotatesTheCamera)
{
    const nv::quaternion before = v().examine.examineManipulator.rotation;
    mouse(0, 0, 500, 400);
    EXPECT_TRUE(v().leftDrag);
    EXPECT_FALSE(v().zoomDrag);
    motion(540, 420);
    const nv::quaternion after = v().examine.examineManipulator.rotation;
    EXPECT_NE(before.x, after.x);
    EXPECT_FLOAT_EQ(v().zoom, 1);
    mouse(0, 1, 540, 420);
    EXPECT_GE(callLog().redisplays, 3);
}

TEST_F(MouseCommands, CtrlLeftDragPans)
{
    mouse(0, 0, 500, 400, GLUT_ACTIVE_CTRL);
    motion(510, 400);
    // A 10-pixel move to the right pans by exactly 10.
    EXPECT_FLOAT_EQ(v().examine.examineManipulator.pan.x, 10);
}

TEST_F(MouseCommands, MiddleDragSetsWindowAndLevel)
{
    loadVolume(rampSeries());
    v().imageSt->window = 1000;
    v().imageSt->level = -450;
    mouse(1, 0, 400, 400);
    EXPECT_TRUE(v().wlDrag);
    // Pressing the middle button alone asks for no redraw.
    EXPECT_EQ(callLog().redisplays, 0);
    motion(394, 406);
    // From the press at (400, 400), 6 pixels left and 6 down move the window by -1 and the level
    // by +1; at (480, 360) the totals are +20 and -10 from 1000 and -450.
    EXPECT_EQ(v().imageSt->window, 999);
    EXPECT_EQ(v().imageSt->level, -449);
    motion(480, 360);
    EXPECT_EQ(v().imageSt->window, 1020);
    EXPECT_EQ(v().imageSt->level, -460);
    mouse(1, 1, 480, 360);
    EXPECT_FALSE(v().wlDrag);
    // Once released, motion no longer changes the window.
    motion(0, 0);
    EXPECT_EQ(v().imageSt->window, 1020);
}

TEST_F(MouseCommands, RightClickOnAMeshSelectsItAndSetsMarkerZero)
{
    loadSquares({{{0, 0, 0}, 100}, {{1000, 0, 0}, 50}});
    straightCamera();
    frame();
    // (512, 450) is taken as the window's middle, where the square at the origin appears under the
    // straight camera.
    mouse(2, 0, 512, 450);
    EXPECT_EQ(store().selected, 0);
    EXPECT_NEAR(v().markers[0].x, 0, 1.5);
    EXPECT_NEAR(v().markers[0].z, 0, 1e-3);
    mouse(2, 1, 512, 450);  // release: nothing
    EXPECT_EQ(store().selected, 0);

    // A click that hits no mesh, with no volume to pick a voxel from, clears the selection.
    mouse(2, 0, 5, 5);  // misses, no volume: selection cleared
    EXPECT_EQ(store().selected, -1);
}

TEST_F(MouseCommands, CtrlRightClickOnAMeshPutsMarkerZeroOnItsCentre)
{
    loadSquares({{{40, -30, 0}, 100}});
    straightCamera();
    frame();
    mouse(2, 0, 512, 450, GLUT_ACTIVE_CTRL);
    ASSERT_EQ(store().selected, 0);
    // Ctrl puts marker zero on the picked mesh's centre (40, -30) rather than on the hit point.
    EXPECT_FLOAT_EQ(v().markers[0].x, 40);
    EXPECT_FLOAT_EQ(v().markers[0].y, -30);
    EXPECT_EQ(v().markers.size(), 1u);  // a mesh pick adds no marker
}

TEST_F(MouseCommands, RightClickInTheJunkViewBringsTheMeshBack)
{
    loadSquares({{{0, 0, 0}, 100}});
    straightCamera();
    store().root["meshes"][0]["disablePaint"].rInt() = 1;
    store().junkView = true;
    frame();
    mouse(2, 0, 512, 450);
    EXPECT_EQ(store().selected, 0);
    // Picking a hidden mesh in the junk view paints it again and leaves the junk view.
    EXPECT_EQ(store().root["meshes"][0]["disablePaint"].rInt(), 0);
    EXPECT_FALSE(store().junkView);
}

TEST_F(MouseCommands, CtrlRightClickOnTheSlicePanelAddsAMarker)
{
    loadVolume(rampSeries());
    v().imageInFront = true;
    loadSquares({{{0, 0, 0}, 1000}});  // not picked while the image is in front
    straightCamera();
    frame();
    // x = 124 + 450, y = 450 is the middle of the slice panel, so the cursor lands on column and
    // row 16 of the 32 x 32 image; Ctrl adds a second marker while currentMarker stays 0.
    mouse(2, 0, 124 + 450, 450, GLUT_ACTIVE_CTRL);
    EXPECT_EQ(store().selected, -1);
    ASSERT_EQ(v().markers.size(), 2u);
    EXPECT_EQ(v().currentMarker, 0);
    ImageStorage& image = *v().imageSt;
    EXPECT_EQ(image.cursorX, 16);
    EXPECT_EQ(image.cursorY, 16);
    EXPECT_FLOAT_EQ(v().markers[1].x, image.cursorWorld[0]);
    EXPECT_FLOAT_EQ(v().markers[0].y, image.cursorWorld[1]);

    const int redraws = callLog().redisplays;
    // At x = 50 the click is left of the panel, and with no mesh there nothing is picked and
    // nothing is redrawn.
    mouse(2, 0, 50, 450);  // left of the panel: no pick, no redraw
    EXPECT_EQ(v().markers.size(), 2u);
    EXPECT_EQ(callLog().redisplays, redraws);
}

TEST_F(MouseCommands, RightClickMissingTheMeshesPicksAVoxel)
{
    loadVolume(rampSeries());
    loadSquares({{{5000, 0, 0}, 10}});
    straightCamera();
    frame();
    // This click lies a quarter into the panel, giving voxel 8, 8; the square far off at x 5000 is
    // missed, and without Ctrl no marker is added.
    mouse(2, 0, 124 + 225, 225);
    EXPECT_EQ(store().selected, -1);
    EXPECT_EQ(v().imageSt->cursorX, 8);
    EXPECT_EQ(v().imageSt->cursorY, 8);
    EXPECT_EQ(v().markers.size(), 1u);
}

}  // namespace
