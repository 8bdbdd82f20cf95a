// Drawing the mesh store: colours, selection, the shown set, the size rule,
// buffers and the saved matrices, read back from the window.
#include <gtest/gtest.h>

#include <GL/glx.h>

#include <cstdlib>
#include <vector>

#include "gpu_test_window.h"
#include "gpu_util_program.h"
#include "mesh_draw.h"
#include "mesh_prepare.h"
#include "mesh_storage.h"
#include "meshtools_fixtures.h"

namespace {

// Buffer names handed out by the driver; counted through the entry-point lookup,
// which this process routes here before the first call.
int generatedBuffers = 0;
using GenBuffersFn = void (*)(GLsizei, GLuint*);
GenBuffersFn realGenBuffers = nullptr;

void countingGenBuffers(GLsizei n, GLuint* names)
{
    generatedBuffers += n;
    realGenBuffers(n, names);
}

void* countingResolver(const char* name)
{
    void* real = reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
    if (std::string(name) != "glGenBuffersARB") return real;
    realGenBuffers = reinterpret_cast<GenBuffersFn>(real);
    return reinterpret_cast<void*>(&countingGenBuffers);
}

const GpuProcResolver glxResolver = setGpuProcResolver(countingResolver);

using IsBufferFn = GLboolean (*)(GLuint);
bool isBuffer(int name)
{
    static const auto fn =
        reinterpret_cast<IsBufferFn>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glIsBufferARB")));
    return fn(GLuint(name)) == GL_TRUE;
}

constexpr int kWidth = 96, kHeight = 64;
const Rgb kBlack{0, 0, 0};
const Rgb kSelectionColour{200, 16, 90};

// cells x cells squares of two triangles each, flat at z = 0, corner (x0, y0).
void addGrid(std::vector<float>& positions, std::vector<int>& triangles, float x0, float y0, int cells, float step)
{
    const int first = int(positions.size() / 3);
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) positions.insert(positions.end(), {x0 + i * step, y0 + j * step, 0.0f});
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            const int a = first + j * (cells + 1) + i, b = a + 1, c = a + cells + 1, d = c + 1;
            triangles.insert(triangles.end(), {a, b, d, a, d, c});
        }
}

// Sample points of the two meshes of the prepared tree.
constexpr int kBigX = 20, kBigY = 20;      // 3 x 3 cells, 18 triangles: record 0
constexpr int kSmallX = 66, kSmallY = 18;  // 2 x 2 cells, 8 triangles: record 1

Rgb rgbOf(const varRef& record)
{
    const int* c = record["color"].rCa().ptr<int>();
    return {c[0] & 255, c[1] & 255, c[2] & 255};
}

class MeshDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        testGpuContext();
        testing::internal::CaptureStdout();
        store = std::make_unique<MeshStorage>();
        testing::internal::GetCapturedStdout();
        testWindowSize(kWidth, kHeight);
    }
    void TearDown() override
    {
        store->lightProgram->Unbind();
        store->clear();
    }

    // One mesh of two separate grids, prepared and split into two records.
    void prepareTwoMeshes()
    {
        std::vector<float> p;
        std::vector<int> t;
        addGrid(p, t, 56, 8, 2, 10);
        addGrid(p, t, 8, 8, 3, 10);
        store->root.add("meshes", cNameSpaceArray());
        meshes().push_back(makeMeshRecord(p, t));
        testing::internal::CaptureStdout();
        prepareMeshes(*store, false, false, true);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(meshes().size(), 2);
    }

    cNameSpaceArray& meshes() { return store->root["meshes"].rNsa(); }

    // Pixels map to world units; the lighting program gives back the plain colour
    // (no light, half of the colour from the ambient term, gain 2).
    void drawFrame(bool meshColor = false)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kWidth, 0, kHeight, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const float dark[4] = {0, 0, 0, 1};
        glLightfv(GL_LIGHT0, GL_AMBIENT, dark);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, dark);
        glLightfv(GL_LIGHT0, GL_SPECULAR, dark);
        store->lightProgram->Bind();
        store->lightProgram->SetUniform("ampl", 2.0f);
        drawMeshes(*store, meshColor);
        store->lightProgram->Unbind();
    }

    std::unique_ptr<MeshStorage> store;
};

TEST_F(MeshDrawing, PreparedTreeDrawsEachMeshInItsColourFromRand)
{
    prepareTwoMeshes();
    drawFrame();
    srand(1);  // as the preparation did
    std::vector<int> values;
    for (int i = 0; i < 6; ++i) values.push_back(rand());
    const Rgb first{values[0] & 255, values[1] & 255, values[2] % 64};
    const Rgb second{values[3] & 255, values[4] & 255, values[5] % 64};
    EXPECT_EQ(rgbOf(meshes()[0]), first);
    EXPECT_EQ(rgbOf(meshes()[1]), second);
    EXPECT_EQ(readPixel(kBigX, kBigY), first);
    EXPECT_EQ(readPixel(kSmallX, kSmallY), second);
    EXPECT_EQ(readPixel(48, 50), kBlack);
    // The split part has no vertex array of its own: it draws from record 0's buffer.
    EXPECT_FALSE(meshes()[1].exists("vbo"));
    EXPECT_TRUE(meshes()[1].exists("vboi"));
}

TEST_F(MeshDrawing, LargeMeshesTakeFiveRandValuesAndColoursUseTheLowBits)
{
    std::vector<float> p;
    std::vector<int> t;
    addGrid(p, t, -400, -400, 2, 80);  // 160 x 160, off screen
    store->root.add("meshes", cNameSpaceArray());
    meshes().push_back(makeMeshRecord(p, t));
    for (float x0 : {8.0f, 56.0f}) {
        p.clear();
        t.clear();
        addGrid(p, t, x0, 8, 2, 10);
        meshes().push_back(makeMeshRecord(p, t));
    }
    testing::internal::CaptureStdout();
    prepareMeshes(*store, false, false, false);
    testing::internal::GetCapturedStdout();
    meshes()[2].add("color", cArray(tInt, 3, 1, 1));
    int* stored = meshes()[2]["color"].rCa().ptr<int>();
    stored[0] = 300;
    stored[1] = 511;
    stored[2] = -1;

    drawFrame();
    srand(1);
    std::vector<int> values;
    for (int i = 0; i < 8; ++i) values.push_back(rand());
    EXPECT_EQ(rgbOf(meshes()[0]), (Rgb{values[3] % 128, values[4] % 128, 255}));
    EXPECT_EQ(readPixel(14, 14), (Rgb{values[5] & 255, values[6] & 255, values[7] % 64}));
    EXPECT_EQ(readPixel(62, 14), (Rgb{44, 255, 255}));
    EXPECT_EQ(stored[0], 300);
}

TEST_F(MeshDrawing, SelectedMeshInTheSelectionColourOrStippledInItsOwn)
{
    prepareTwoMeshes();
    store->selected = 1;
    drawFrame(false);
    const Rgb own = rgbOf(meshes()[1]);
    EXPECT_EQ(readPixel(kSmallX, kSmallY), kSelectionColour);
    EXPECT_EQ(readPixel(kBigX, kBigY), rgbOf(meshes()[0]));
    EXPECT_EQ(rgbOf(meshes()[1]), own);  // the stored colour stays

    drawFrame(true);
    for (int x = 57; x < 75; ++x) EXPECT_EQ(readPixel(x, kSmallY), x % 2 == 0 ? own : kBlack) << "column " << x;
    for (int x = 9; x < 37; ++x) EXPECT_EQ(readPixel(x, kBigY), rgbOf(meshes()[0])) << "column " << x;

    // The mesh after the selected one is drawn whole again.
    store->selected = 0;
    drawFrame(true);
    for (int x = 9; x < 37; ++x) EXPECT_EQ(readPixel(x, kBigY), x % 2 == 0 ? rgbOf(meshes()[0]) : kBlack) << x;
    for (int x = 57; x < 75; ++x) EXPECT_EQ(readPixel(x, kSmallY), own) << "column " << x;
}

TEST_F(MeshDrawing, OnlyTheSetOnViewIsDrawn)
{
    prepareTwoMeshes();
    meshes()[1]["disablePaint"].rInt() = 1;
    drawFrame();
    EXPECT_EQ(readPixel(kSmallX, kSmallY), kBlack);
    EXPECT_NE(readPixel(kBigX, kBigY), kBlack);
    // Visited all the same: colour and index buffer.
    EXPECT_TRUE(meshes()[1].exists("color"));
    EXPECT_TRUE(meshes()[1].exists("vboi"));

    store->junkView = true;
    drawFrame();
    EXPECT_EQ(readPixel(kSmallX, kSmallY), rgbOf(meshes()[1]));
    EXPECT_EQ(readPixel(kBigX, kBigY), kBlack);
}

TEST_F(MeshDrawing, MeshesAboveTheMinimumSizeOnly)
{
    prepareTwoMeshes();  // 18 and 8 triangles
    store->minMeshSize = 18;
    drawFrame();
    EXPECT_EQ(readPixel(kBigX, kBigY), kBlack);
    store->minMeshSize = 17;
    drawFrame();
    EXPECT_EQ(readPixel(kBigX, kBigY), rgbOf(meshes()[0]));
    EXPECT_EQ(readPixel(kSmallX, kSmallY), kBlack);
}

TEST_F(MeshDrawing, BuffersAreMadeOnceAndFreedByClear)
{
    prepareTwoMeshes();
    generatedBuffers = 0;
    drawFrame();
    EXPECT_EQ(generatedBuffers, 3);  // record 0: vertices and indices; the part: indices
    const std::vector<int> names = {meshes()[0]["vbo"].rInt(), meshes()[0]["vboi"].rInt(),
                                    meshes()[1]["vboi"].rInt()};
    drawFrame();
    EXPECT_EQ(generatedBuffers, 3);
    EXPECT_EQ(meshes()[0]["vbo"].rInt(), names[0]);
    for (int name : names) EXPECT_TRUE(isBuffer(name)) << name;
    store->clear();
    for (int name : names) EXPECT_FALSE(isBuffer(name)) << name;
}

TEST_F(MeshDrawing, SavesTheMatricesAndViewportOfTheFrame)
{
    store->projMatrix[0] = 7;
    drawFrame();  // no "meshes": nothing saved
    EXPECT_EQ(store->projMatrix[0], 7);

    prepareTwoMeshes();
    glMatrixMode(GL_MODELVIEW);
    drawFrame();
    double projection[16];
    glMatrixMode(GL_PROJECTION);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glMatrixMode(GL_MODELVIEW);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(store->projMatrix[i], projection[i]);
        EXPECT_EQ(store->modelMatrix[i], i % 5 == 0 ? 1.0 : 0.0);
    }
    EXPECT_EQ(std::vector<int>(store->viewport, store->viewport + 4), (std::vector<int>{0, 0, kWidth, kHeight}));
}

TEST_F(MeshDrawing, MalformedRecordsGetNoBuffers)
{
    prepareTwoMeshes();
    // An index past the shared vertex array: that part alone is left out.
    meshes()[1]["verti"].rCa().ptr<int>()[4] = 1000;
    generatedBuffers = 0;
    drawFrame();
    EXPECT_EQ(generatedBuffers, 2);
    EXPECT_FALSE(meshes()[1].exists("vboi"));
    EXPECT_EQ(readPixel(kSmallX, kSmallY), kBlack);
    EXPECT_EQ(readPixel(kBigX, kBigY), rgbOf(meshes()[0]));

    // A record with vertices but no normals ends the frame there, before any buffer.
    std::vector<float> p;
    std::vector<int> t;
    addGrid(p, t, 40, 40, 2, 5);
    varRef bare = makeMeshRecord(p, t);
    bare.add("disablePaint", 0);
    meshes()[1]["verti"].rCa().ptr<int>()[4] = 0;
    meshes().items().insert(meshes().items().begin() + 1, bare);
    generatedBuffers = 0;
    drawFrame();
    EXPECT_EQ(generatedBuffers, 0);
    EXPECT_FALSE(bare.exists("vboi"));
    EXPECT_EQ(readPixel(kBigX, kBigY), rgbOf(meshes()[0]));
    EXPECT_EQ(readPixel(kSmallX, kSmallY), kBlack);
}

}  // namespace
