// Small meshes share batch buffers: every record still draws its own
// triangles in its own colour, a part draws from the record whose vertices it
// indexes, a batch ends at its capacity, a record that a frame did not reach
// gets its buffers when a later frame reaches it, and clear deletes each
// buffer once.
#include <set>
#include <string>
#include <vector>

#include "mesh_buffers.h"
#include "mesh_draw_fixture.h"

namespace {

constexpr int kCell = 4;  // pixels
constexpr int kColumns = kWidth / kCell, kRows = kHeight / kCell;

// Pixel (x, y) of cell (i, j).
struct Probe {
    int x, y;
};
Probe inCell(int i, int j, int x = 1, int y = 1) { return {i * kCell + x, j * kCell + y}; }

class SharedBuffers : public MeshDrawing {
protected:
    void SetUp() override
    {
        MeshDrawing::SetUp();
        store->root.add("meshes", cNameSpaceArray());
        store->minMeshSize = 0;
    }

    // A square over cell (i, j) but a quarter pixel at each side: the lower
    // right triangle (0, 1, 2), then the upper left one (0, 2, 3).
    static std::vector<float> squareCorners(int i, int j)
    {
        const float x0 = float(i * kCell) + 0.25f, y0 = float(j * kCell) + 0.25f, s = float(kCell) - 0.5f;
        return {x0, y0, 0, x0 + s, y0, 0, x0 + s, y0 + s, 0, x0, y0 + s, 0};
    }
    static varRef square(int i, int j) { return makeMeshRecord(squareCorners(i, j), {0, 1, 2, 0, 2, 3}); }

    // Normals, boxes and "disablePaint" without a split; then colour number n
    // on record n.
    void prepare()
    {
        testing::internal::CaptureStdout();
        prepareMeshes(*store, false, false, false);
        testing::internal::GetCapturedStdout();
        for (int n = 0; n < meshes().size(); ++n) {
            const Rgb c = colourNumber(n);
            meshes()[n].add("color", cArray(tInt, 3, 1, 1));
            std::copy(c.begin(), c.end(), meshes()[n]["color"].rCa().ptr<int>());
        }
    }
    static Rgb colourNumber(int n) { return {32 + 8 * (n % 24), 32 + 8 * (n / 24 % 24), 32 + 8 * (n / 576 % 24)}; }
    static Rgb at(const Probe& p) { return readPixel(p.x, p.y); }

    std::set<int> bufferNames()
    {
        std::set<int> names;
        for (int n = 0; n < meshes().size(); ++n)
            for (const char* key : {"vbo", "vboi"})
                if (meshes()[n].exists(key)) names.insert(meshes()[n][key].rInt());
        return names;
    }

    // clear deletes every name once, and then none is a buffer.
    void expectClearDeletesOnce()
    {
        const std::set<int> names = bufferNames();
        deletedBuffers = 0;
        store->clear();
        EXPECT_EQ(deletedBuffers, int(names.size()));
        for (int name : names) EXPECT_FALSE(isBuffer(name)) << name;
    }
};

TEST_F(SharedBuffers, EveryRecordDrawsItsOwnTrianglesFromTheBatch)
{
    // A square in every cell, but a large record in cell (5, 5), and in cell
    // (7, 3) a square of its lower triangle followed by a part (no "vert")
    // that draws the upper one from the square's vertices.
    struct Expected {
        Probe probe;
        int record;
    };
    std::vector<Expected> expected;
    for (int j = 0; j < kRows; ++j)
        for (int i = 0; i < kColumns; ++i) {
            const int n = meshes().size();
            if (i == 5 && j == 5) {
                std::vector<float> p;
                std::vector<int> t;
                addGrid(p, t, float(i * kCell) + 0.25f, float(j * kCell) + 0.25f, 40, 0.0875f);
                ASSERT_GT(p.size() / 3, size_t(kSmallMeshVertices));
                meshes().push_back(makeMeshRecord(p, t));
                expected.push_back({inCell(i, j), n});
            } else if (i == 7 && j == 3) {
                meshes().push_back(makeMeshRecord(squareCorners(i, j), {0, 1, 2}));
                varRef part;
                part.create(tNameSpace);
                part.add("verti", cArray(tInt, 3, 1, 1));
                const int upper[3] = {0, 2, 3};
                std::copy(upper, upper + 3, part["verti"].rCa().ptr<int>());
                meshes().push_back(part);
                expected.push_back({inCell(i, j, 3, 0), n});
                expected.push_back({inCell(i, j, 0, 3), n + 1});
            } else {
                meshes().push_back(square(i, j));
                expected.push_back({inCell(i, j), n});
            }
        }
    prepare();
    generatedBuffers = 0;
    drawFrame();
    EXPECT_EQ(generatedBuffers, 2 + 2 + 1);  // the batch, the large record, the part's indices
    EXPECT_EQ(bufferNames().size(), 5u);
    for (const Expected& e : expected)
        EXPECT_EQ(at(e.probe), colourNumber(e.record)) << "record " << e.record << " at " << e.probe.x << ", " << e.probe.y;

    drawFrame();  // the same from the buffers made
    EXPECT_EQ(generatedBuffers, 5);
    for (const Expected& e : expected) EXPECT_EQ(at(e.probe), colourNumber(e.record)) << "record " << e.record;
    expectClearDeletesOnce();
}

TEST_F(SharedBuffers, ABatchEndsAtItsCapacity)
{
    // Records of 4 vertices: the first batch holds kBatchVertices / 4. The
    // first four and the last eight are in view, the others far away.
    static_assert(kBatchVertices % 4 == 0);
    const int perBatch = kBatchVertices / 4, count = perBatch + 4;
    for (int n = 0; n < count; ++n) {
        if (n < 4)
            meshes().push_back(square(n, 0));
        else if (n >= count - 8)
            meshes().push_back(square(n - (count - 8), 2));
        else
            meshes().push_back(square(-100, -100));
    }
    prepare();
    generatedBuffers = 0;
    drawFrame();
    EXPECT_EQ(generatedBuffers, 4);
    EXPECT_NE(meshes()[perBatch - 1]["vboi"].rInt(), meshes()[perBatch]["vboi"].rInt());
    for (int n = 0; n < 4; ++n) EXPECT_EQ(at(inCell(n, 0)), colourNumber(n)) << n;
    for (int n = count - 8; n < count; ++n) EXPECT_EQ(at(inCell(n - (count - 8), 2)), colourNumber(n)) << n;
    expectClearDeletesOnce();
}

TEST_F(SharedBuffers, ARecordTheFrameDidNotReachGetsItsBuffersLater)
{
    for (int i = 0; i < 3; ++i) meshes().push_back(square(i, 0));
    prepare();
    // The frame ends at record 1, after its buffers were made.
    meshes()[1].remove("disablePaint");
    drawFrame();
    EXPECT_TRUE(meshes()[1].exists("vboi"));
    EXPECT_FALSE(meshes()[2].exists("vbo"));
    EXPECT_FALSE(meshes()[2].exists("vboi"));
    EXPECT_EQ(at(inCell(0, 0)), colourNumber(0));
    EXPECT_EQ(at(inCell(2, 0)), kBlack);

    // Record 2 moves to cell (4, 0) before its first draw: its buffers hold
    // the vertices it has when a frame reaches it.
    std::vector<float> moved = squareCorners(4, 0);
    std::copy(moved.begin(), moved.end(), meshes()[2]["vert"].rCa().ptr<float>());
    meshes()[1].add("disablePaint", 0);
    drawFrame();
    for (int n = 0; n < 2; ++n) EXPECT_EQ(at(inCell(n, 0)), colourNumber(n)) << n;
    EXPECT_EQ(at(inCell(2, 0)), kBlack);
    EXPECT_EQ(at(inCell(4, 0)), colourNumber(2));
    expectClearDeletesOnce();
}

}  // namespace
