// The mesh store: construction, emptying, buffer release and the lighting program.
#include <gtest/gtest.h>

#include <GL/glx.h>

#include <cmath>
#include <string>

#include "gpu_test_window.h"
#include "gpu_util_program.h"
#include "mesh_prepare.h"
#include "mesh_storage.h"
#include "meshtools_fixtures.h"

namespace {

// Each test needs the GPU test context first: constructing a MeshStorage builds the lighting
// program, whose program name is checked to be non-zero.
class MeshStore : public ::testing::Test {
protected:
    void SetUp() override { testGpuContext(); }
};

using IsBufferFn = GLboolean (*)(GLuint);
// Looks up glIsBufferARB through GLX on every call; used to confirm that names handed to the store
// were deleted.
IsBufferFn isBuffer()
{
    return reinterpret_cast<IsBufferFn>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glIsBufferARB")));
}

// Binding the name and giving it data makes it a real buffer object, so glIsBuffer reports true
// before the store releases it; unbinding leaves no array buffer bound for later drawing.
GLuint newBuffer()
{
    GLuint name = 0;
    glGenBuffersARB(1, &name);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, name);
    const float data[3] = {0, 0, 0};
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, sizeof data, data, GL_STATIC_DRAW_ARB);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    return name;
}

TEST_F(MeshStore, StartsEmptyWithItsDefaults)
{
    // The constructor's standard output is captured and dropped to keep the test log quiet.
    testing::internal::CaptureStdout();
    MeshStorage store;
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(store.root.type(), unsigned(tNameSpace));
    EXPECT_EQ(store.root.rNs().size(), 0u);
    EXPECT_EQ(store.size[0], 1.0f);
    EXPECT_EQ(store.minMeshSize, 3);
    EXPECT_FALSE(store.junkView);
    EXPECT_EQ(store.selected, -1);
    ASSERT_NE(store.lightProgram, nullptr);
    EXPECT_NE(store.lightProgram->program, 0u);
}

TEST_F(MeshStore, ClearEmptiesTheTreeInPlaceAndKeepsTheBox)
{
    testing::internal::CaptureStdout();
    MeshStorage store;
    testing::internal::GetCapturedStdout();
    // A second reference to the same tree: after clear both still share one value, so clear
    // empties the tree in place rather than giving root a new one.
    const varRef sameTree = store.root;
    store.root.add("meshes", cNameSpaceArray());
    store.root["meshes"].rNsa().push_back(makeMeshRecord({0, 0, 0}, {}));
    store.junkView = true;
    store.selected = 4;
    store.center[0] = 7;
    store.size[1] = 9;
    store.minMeshSize = 150;
    // On a well-formed tree clear prints nothing.
    testing::internal::CaptureStdout();
    store.clear();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(sameTree.rNs().size(), 0u);
    EXPECT_EQ(store.root.value(), sameTree.value());
    EXPECT_FALSE(store.junkView);
    EXPECT_EQ(store.selected, -1);
    // Centre, size and minMeshSize survive clear, while junkView and selected go back to their
    // defaults.
    EXPECT_EQ(store.center[0], 7.0f);
    EXPECT_EQ(store.size[1], 9.0f);
    EXPECT_EQ(store.minMeshSize, 150);
}

TEST_F(MeshStore, ClearReleasesEveryBufferOnce)
{
    testing::internal::CaptureStdout();
    MeshStorage store;
    testing::internal::GetCapturedStdout();
    const GLuint vbo = newBuffer(), vboi0 = newBuffer(), vboi1 = newBuffer();
    store.root.add("meshes", cNameSpaceArray());
    varRef first = makeMeshRecord({0, 0, 0}, {});
    first.add("vbo", int(vbo));
    first.add("vboi", int(vboi0));
    // A second record with a "vboi" key and no "vbo": clear must release its buffer too without
    // needing every key.
    varRef part;
    part.create(tNameSpace);
    part.add("vboi", int(vboi1));
    store.root["meshes"].rNsa().push_back(first);
    store.root["meshes"].rNsa().push_back(part);
    ASSERT_TRUE(isBuffer()(vbo) && isBuffer()(vboi0) && isBuffer()(vboi1));
    store.clear();
    EXPECT_FALSE(isBuffer()(vbo));
    EXPECT_FALSE(isBuffer()(vboi0));
    EXPECT_FALSE(isBuffer()(vboi1));
}

TEST_F(MeshStore, BrokenBufferKeyIsCaughtByClear)
{
    testing::internal::CaptureStdout();
    MeshStorage store;
    testing::internal::GetCapturedStdout();
    store.root.add("meshes", cNameSpaceArray());
    varRef record = makeMeshRecord({0, 0, 0}, {});
    // A float where a buffer name is expected makes deleteMeshBuffers throw a C string; clear
    // catches it, prints the message and still empties the tree.
    record.add("vbo", 1.5f);
    store.root["meshes"].rNsa().push_back(record);
    EXPECT_THROW(deleteMeshBuffers(store.root), const char*);
    testing::internal::CaptureStdout();
    store.clear();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "        catch?? \"catch??\"\n");
    EXPECT_EQ(store.root.rNs().size(), 0u);
}

// Draws a window-filling quad facing the viewer with the program bound.
std::vector<unsigned char> drawLitQuad(MeshStorage& store, int selected, float ampl, const float colour[3])
{
    // Identity matrices make the quad from -1 to 1 fill the 64 by 32 window; the light has only a
    // white diffuse part, so ambient and specular add nothing.
    testWindowSize(64, 32);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float dark[4] = {0, 0, 0, 1};
    const float white[4] = {1, 1, 1, 1};
    const float above[4] = {0, 0, 1, 0};
    glLightfv(GL_LIGHT0, GL_AMBIENT, dark);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, dark);
    glLightfv(GL_LIGHT0, GL_POSITION, above);
    store.lightProgram->Bind();
    store.lightProgram->SetUniform("ampl", ampl);
    store.lightProgram->SetUniform("Selected", selected);
    glColor3fv(colour);
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    glVertex3f(-1, -1, 0);
    glVertex3f(1, -1, 0);
    glVertex3f(1, 1, 0);
    glVertex3f(-1, 1, 0);
    glEnd();
    store.lightProgram->Unbind();
    return readPixels(0, 0, 64, 32);
}

TEST_F(MeshStore, LightingAddsDiffuseToHalfTheColourAndScalesByAmpl)
{
    testing::internal::CaptureStdout();
    MeshStorage store;
    testing::internal::GetCapturedStdout();
    const float grey[3] = {0.4f, 0.2f, 0.0f};
    // colour * 0.5 + 0.4 * lambert. The light sits at (0, 0, 1); in the middle of the
    // quad the light direction is the corners' unit directions interpolated, used
    // without normalising again: (0, 0, 1 / sqrt 3), so lambert = 0.577.
    const double diffuse = 0.4 / std::sqrt(3.0);
    const std::vector<unsigned char> full = drawLitQuad(store, 0, 1.0f, grey);
    // The middle pixel: row 16, column 32, three bytes per pixel.
    const unsigned char* centre = &full[3 * (16 * 64 + 32)];
    // Red: 255 * (0.4 * 0.5 + 0.231) is about 110.
    EXPECT_NEAR(centre[0], 255 * (0.2 + diffuse), 3);
    EXPECT_NEAR(centre[1], 255 * (0.1 + diffuse), 3);
    EXPECT_NEAR(centre[2], 255 * (0.0 + diffuse), 3);
    const std::vector<unsigned char> dim = drawLitQuad(store, 0, 0.1f, grey);
    // With ampl 0.1 the whole result scales down: about 11 instead of 110.
    EXPECT_NEAR(dim[3 * (16 * 64 + 32)], 255 * 0.1 * (0.2 + diffuse), 2);
}

TEST_F(MeshStore, SelectedMeshIsDrawnOnEvenColumnsOnly)
{
    testing::internal::CaptureStdout();
    MeshStorage store;
    testing::internal::GetCapturedStdout();
    const float white[3] = {1, 1, 1};
    // White gives about 255 * (0.5 + 0.23) = 186 where drawn, well above the threshold of 100, so
    // lit even columns and odd columns left at the black clear colour show the selection pattern.
    const std::vector<unsigned char> p = drawLitQuad(store, 1, 1.0f, white);
    int wrong = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool lit = p[3 * (y * 64 + x)] > 100;
            if (lit != (x % 2 == 0)) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(MeshStore, PreparationWritesTheStoresUnionBox)
{
    testing::internal::CaptureStdout();
    MeshStorage store;
    store.root.add("meshes", cNameSpaceArray());
    // One triangle (0,0,0), (4,0,0), (0,2,6) spans x 0..4, y 0..2, z 0..6, so centre (2,1,3) and
    // size (4,2,6).
    store.root["meshes"].rNsa().push_back(makeMeshRecord({0, 0, 0, 4, 0, 0, 0, 2, 6}, {0, 1, 2}));
    prepareMeshes(store, false, false, true);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::vector<float>(store.center, store.center + 3), (std::vector<float>{2, 1, 3}));
    EXPECT_EQ(std::vector<float>(store.size, store.size + 3), (std::vector<float>{4, 2, 6}));
    EXPECT_EQ(store.root["meshes"][0]["disablePaint"].rInt(), 0);
}

}  // namespace
