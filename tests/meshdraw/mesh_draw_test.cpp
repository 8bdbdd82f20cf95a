// Drawing the mesh store: colours, selection, the shown set, the size rule,
// buffers and the saved matrices, read back from the window.
#include <cstdlib>
#include <vector>

#include "mesh_draw_fixture.h"

namespace {

TEST_F(MeshDrawing, PreparedTreeDrawsEachMeshInItsColourFromRand)
{
    prepareTwoMeshes();
    drawFrame();
    srand(1);  // as the preparation did
    std::vector<int> values;
    // Six values: the first three colour record 0 and the next three colour record 1.
    for (int i = 0; i < 6; ++i) values.push_back(rand());
    // Red and green keep the low 8 bits of their values, and blue is the value mod 64.
    const Rgb first{values[0] & 255, values[1] & 255, values[2] % 64};
    const Rgb second{values[3] & 255, values[4] & 255, values[5] % 64};
    EXPECT_EQ(rgbOf(meshes()[0]), first);
    EXPECT_EQ(rgbOf(meshes()[1]), second);
    EXPECT_EQ(readPixel(kBigX, kBigY), first);
    EXPECT_EQ(readPixel(kSmallX, kSmallY), second);
    // The grids cover x 8 to 38 and 56 to 76, and y 8 to 38, so (48, 50) is background.
    EXPECT_EQ(readPixel(48, 50), kBlack);
    // The split part has no vertex array of its own: it draws from record 0's buffer.
    EXPECT_FALSE(meshes()[1].exists("vbo"));
    EXPECT_TRUE(meshes()[1].exists("vboi"));
}

TEST_F(MeshDrawing, LargeMeshesTakeFiveRandValuesAndColoursUseTheLowBits)
{
    std::vector<float> p;
    std::vector<int> t;
    // Spans -400 to -240 on both axes, entirely outside the 96 x 64 window, so this record is
    // checked only through its stored colour.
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
    // Record 2 gets its colour before the draw; the pixel at (62, 14) shows the colour is kept
    // rather than replaced.
    meshes()[2].add("color", cArray(tInt, 3, 1, 1));
    int* stored = meshes()[2]["color"].rCa().ptr<int>();
    stored[0] = 300;
    stored[1] = 511;
    stored[2] = -1;

    drawFrame();
    srand(1);
    std::vector<int> values;
    for (int i = 0; i < 8; ++i) values.push_back(rand());
    // Values 0 to 4 go to the large record, which keeps values 3 and 4 mod 128 with blue 255;
    // record 1 then takes values 5 to 7.
    EXPECT_EQ(rgbOf(meshes()[0]), (Rgb{values[3] % 128, values[4] % 128, 255}));
    EXPECT_EQ(readPixel(14, 14), (Rgb{values[5] & 255, values[6] & 255, values[7] % 64}));
    // The stored 300, 511 and -1 are drawn through their low 8 bits: 44, 255, 255.
    EXPECT_EQ(readPixel(62, 14), (Rgb{44, 255, 255}));
    // Masking affects only the drawn colour; the stored array keeps 300.
    EXPECT_EQ(stored[0], 300);
}

TEST_F(MeshDrawing, SelectedMeshInTheSelectionColourOrStippledInItsOwn)
{
    prepareTwoMeshes();
    store->selected = 1;
    drawFrame(false);
    const Rgb own = rgbOf(meshes()[1]);
    // Without meshColor, the selected mesh is filled with the selection colour.
    EXPECT_EQ(readPixel(kSmallX, kSmallY), kSelectionColour);
    EXPECT_EQ(readPixel(kBigX, kBigY), rgbOf(meshes()[0]));
    EXPECT_EQ(rgbOf(meshes()[1]), own);  // the stored colour stays

    drawFrame(true);
    // With meshColor, the selected mesh keeps its own colour, but only on even columns; odd
    // columns inside it stay black.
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
    // A record with disablePaint 1 is skipped while the normal view is on.
    meshes()[1]["disablePaint"].rInt() = 1;
    drawFrame();
    EXPECT_EQ(readPixel(kSmallX, kSmallY), kBlack);
    EXPECT_NE(readPixel(kBigX, kBigY), kBlack);
    // Visited all the same: colour and index buffer.
    EXPECT_TRUE(meshes()[1].exists("color"));
    EXPECT_TRUE(meshes()[1].exists("vboi"));

    // junkView reverses the set: only records with disablePaint 1 are drawn.
    store->junkView = true;
    drawFrame();
    EXPECT_EQ(readPixel(kSmallX, kSmallY), rgbOf(meshes()[1]));
    EXPECT_EQ(readPixel(kBigX, kBigY), kBlack);
}

TEST_F(MeshDrawing, MeshesAboveTheMinimumSizeOnly)
{
    prepareTwoMeshes();  // 18 and 8 triangles
    // A mesh is drawn only when its triangle count exceeds minMeshSize: 18 hides the 18-triangle
    // mesh, while 17 shows it but hides the 8-triangle one.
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
    // Reset after preparation, so only the draw's own buffers are counted.
    generatedBuffers = 0;
    drawFrame();
    EXPECT_EQ(generatedBuffers, 3);  // record 0: vertices and indices; the part: indices
    const std::vector<int> names = {meshes()[0]["vbo"].rInt(), meshes()[0]["vboi"].rInt(),
                                    meshes()[1]["vboi"].rInt()};
    drawFrame();
    // The second frame reuses the names stored on the records and generates none.
    EXPECT_EQ(generatedBuffers, 3);
    EXPECT_EQ(meshes()[0]["vbo"].rInt(), names[0]);
    for (int name : names) EXPECT_TRUE(isBuffer(name)) << name;
    store->clear();
    for (int name : names) EXPECT_FALSE(isBuffer(name)) << name;
}

TEST_F(MeshDrawing, SavesTheMatricesAndViewportOfTheFrame)
{
    // The sentinel 7 shows whether the draw wrote the matrices.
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
        // Indices 0, 5, 10 and 15 are the diagonal of the identity modelview that drawFrame loads.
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
    // Only record 0's vertex and index buffers are made; the faulty part gets none and is not
    // drawn.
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
    // The index is restored, so the bare record is the only fault in this frame.
    meshes()[1]["verti"].rCa().ptr<int>()[4] = 0;
    meshes().items().insert(meshes().items().begin() + 1, bare);
    generatedBuffers = 0;
    drawFrame();
    EXPECT_EQ(generatedBuffers, 0);
    EXPECT_FALSE(bare.exists("vboi"));
    EXPECT_EQ(readPixel(kBigX, kBigY), rgbOf(meshes()[0]));
    // The part now comes after the bare record, which ends the frame, so the part stays unpainted;
    // record 0, drawn before the bare record, still shows.
    EXPECT_EQ(readPixel(kSmallX, kSmallY), kBlack);
}

}  // namespace
