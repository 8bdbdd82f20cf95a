// displayFrame and drawScene: nothing before the first reshape, the zero clip
// plane's depth, the marker cubes and the meshes on screen.
#include <GL/gl.h>

#include <cstdlib>

#include "gpu_test_window.h"
#include "viewer_fixture.h"
#include "viewer_handlers.h"

namespace {

class Frame : public ViewerTest {};

bool isColour(const Rgb& p, int r, int g, int b) { return p[0] == r && p[1] == g && p[2] == b; }

// Hues under the lighting program: white, red and cyan marker lines.
bool whitish(const Rgb& p) { return p[0] > 60 && std::abs(p[0] - p[1]) < 20 && std::abs(p[1] - p[2]) < 20; }
bool reddish(const Rgb& p) { return p[0] > 60 && p[0] > p[1] + 40 && p[0] > p[2] + 40; }
bool cyanish(const Rgb& p) { return p[1] > 60 && p[1] > p[0] + 40 && p[2] > p[0] + 40; }
// The selection colour (200, 16, 90) lit: red first, blue second, little green.
bool selectionHue(const Rgb& p) { return p[0] > p[1] + 40 && p[2] > p[1] + 15 && p[0] > p[2]; }

int countInBlock(int x0, int y0, int w, int h, bool (*pred)(const Rgb&))
{
    const std::vector<unsigned char> px = readPixels(x0, y0, w, h);
    int n = 0;
    for (size_t i = 0; i < px.size(); i += 3)
        if (pred({px[i], px[i + 1], px[i + 2]})) ++n;
    return n;
}

TEST_F(Frame, NothingIsDrawnWhileTheSizeIsZero)
{
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    onReshape(v(), 0, 900);
    frame();
    EXPECT_TRUE(isColour(readPixel(10, 10), 0, 0, 255));
    onReshape(v(), 1024, 900);
}

TEST_F(Frame, ZeroPlaneDepthIsZeroWithoutTheClipPlaneAndTheDollyDepthWithIt)
{
    frame();
    EXPECT_EQ(v().zeroPlaneDepth, 0.0);
    v().clipZeroPlane = true;
    frame();
    // Window depth of a point 1300 in front of the eye, near 500, far 500000.
    const double n = 500, f = 500000, d = 1300;
    const double ndc = (f + n) / (f - n) - 2 * f * n / ((f - n) * d);
    EXPECT_NEAR(v().zeroPlaneDepth, (ndc + 1) / 2, 1e-6);
    v().clipZeroPlane = false;
    frame();
    EXPECT_EQ(v().zeroPlaneDepth, 0.0);
}

TEST_F(Frame, MarkerCubesAreWhiteRedAndCyan)
{
    straightCamera();
    v().showMarkers = true;
    v().markers = {{-200, 0, 0}, {0, 0, 0}, {200, 0, 0}};
    v().currentMarker = 1;  // element 2 is current
    frame();
    // 200 units at 1300 in front of the eye: 200 / 260 x 450 = 346 pixels.
    EXPECT_GT(countInBlock(512 - 346 - 20, 450 - 20, 40, 40, whitish), 10);
    EXPECT_GT(countInBlock(512 - 20, 450 - 20, 40, 40, cyanish), 10);
    EXPECT_GT(countInBlock(512 + 346 - 20, 450 - 20, 40, 40, reddish), 10);
    EXPECT_EQ(countInBlock(512 - 346 - 20, 450 - 20, 40, 40, reddish), 0);
    EXPECT_EQ(countInBlock(512 + 346 - 20, 450 - 20, 40, 40, cyanish), 0);
}

TEST_F(Frame, MeshesAreDrawnAndTheSelectedOneInTheSelectionColour)
{
    loadSquares({{{0, 0, 0}, 100}});
    straightCamera();
    frame();
    const Rgb plain = readPixel(512, 450);
    EXPECT_GT(plain[0] + plain[1] + plain[2], 0);
    store().selected = 0;
    frame();
    EXPECT_TRUE(selectionHue(readPixel(512, 450)));
    EXPECT_NE(readPixel(512, 450), plain);
    EXPECT_TRUE(isColour(readPixel(5, 5), 0, 0, 0));
}

TEST_F(Frame, ZoomScalesTheScene)
{
    loadSquares({{{0, 0, 0}, 100}});
    straightCamera();
    frame();
    EXPECT_TRUE(isColour(readPixel(512 + 260, 450), 0, 0, 0));
    v().zoom = 2;
    frame();
    EXPECT_FALSE(isColour(readPixel(512 + 260, 450), 0, 0, 0));
}

TEST_F(Frame, TheSlicePanelIsDrawnBehindOrInFront)
{
    TestSeries s;
    s.width = 16;
    s.height = 16;
    s.slices = 4;
    s.rfov = 16;
    s.value = [](int, int, int) { return 1000; };  // white in the start window
    loadVolume(s);
    loadSquares({{{0, 0, 0}, 20}});
    straightCamera();
    frame();
    const Rgb behind = readPixel(512, 450);
    EXPECT_FALSE(isColour(behind, 255, 255, 255));  // the mesh covers the panel
    EXPECT_TRUE(isColour(readPixel(1000, 50), 255, 255, 255));
    v().imageInFront = true;
    frame();
    EXPECT_TRUE(isColour(readPixel(512, 450), 255, 255, 255));
}

// ------------------------------------------------------------ sphere view

bool white(const Rgb& p) { return p[0] >= 250 && p[1] >= 250 && p[2] >= 250; }
bool grey(const Rgb& p) { return p[0] > 100 && p[0] < 160 && p[1] == p[0] && p[2] == p[0]; }
bool black(const Rgb& p) { return p[0] < 20 && p[1] < 20 && p[2] < 20; }

struct SphereCase {
    const char* name;
    nv::quaternion rotation;
    int sphereMode;
    bool (*left)(const Rgb&);   // 50 pixels left of the centre
    bool (*right)(const Rgb&);  // 50 pixels right of it
};

// A cube whose lower-x half is white and upper-x half grey, seen through the
// sphere view at its centre. The axial square carries the full camera
// rotation and samples with the identity; the other modes face the viewer and
// sample with the inverse rotation, so both show the volume turned as the
// meshes are.
TEST_F(Frame, TheSphereViewTurnsWithTheCamera)
{
    TestSeries s;
    s.width = s.height = s.slices = 16;
    s.rfov = 160;
    s.thick = 10;
    s.value = [](int x, int, int) { return x < 8 ? 1000 : 0; };
    loadVolume(s);
    ImageStorage& image = *v().imageSt;
    image.show2D = false;
    image.window = 2000;
    image.level = 0;
    image.setRadius(60);  // about 104 pixels at the start dolly
    image.loadTexture();
    ASSERT_TRUE(image.isTextureValid());

    const float h = 0.70710678f;
    const SphereCase cases[] = {
        {"unturned, axial square", {0, 0, 0, 1}, 0, white, grey},
        {"unturned, slice disk", {0, 0, 0, 1}, 1, white, grey},
        {"half a turn about y, axial square", {0, 1, 0, 0}, 0, grey, white},
        {"half a turn about y, slice disk", {0, 1, 0, 0}, 1, grey, white},
        {"half a turn about y, maximum", {0, 1, 0, 0}, 2, grey, white},
        {"a quarter turn about x, axial square edge-on", {h, 0, 0, h}, 0, black, black},
        {"a quarter turn about x, slice disk", {h, 0, 0, h}, 1, white, grey},
    };
    for (const SphereCase& c : cases) {
        SCOPED_TRACE(c.name);
        straightCamera();
        v().examine.examineManipulator.rotation = c.rotation;
        v().sphereMode = c.sphereMode;
        frame();
        EXPECT_TRUE(c.left(readPixel(512 - 50, 450 + 20)));
        EXPECT_TRUE(c.right(readPixel(512 + 50, 450 + 20)));
        EXPECT_TRUE(black(readPixel(512, 450 + 150)));  // beyond the radius
    }
}

// ------------------------------------------------------------ face culling

struct CullCase {
    int cullMode;
    bool halfTransparent;
    bool turned;  // the square shows its back
    bool shown;
};

TEST_F(Frame, CullModeHidesFrontOrBackFacesUnlessHalfTransparent)
{
    loadSquares({{{0, 0, 0}, 100}});
    const CullCase cases[] = {
        {0, false, false, true}, {1, false, false, false}, {2, false, false, true},
        {0, false, true, true},  {1, false, true, true},   {2, false, true, false},
        {1, true, false, true},  {2, true, true, true},
    };
    for (const CullCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "cull " << c.cullMode << " transparent " << c.halfTransparent
                                        << " turned " << c.turned);
        straightCamera();
        if (c.turned) v().examine.examineManipulator.rotation = {0, 1, 0, 0};
        v().cullMode = c.cullMode;
        v().halfTransparent = c.halfTransparent;
        frame();
        EXPECT_EQ(!isColour(readPixel(512, 450), 0, 0, 0), c.shown);
    }
}

}  // namespace
