// Picking: facing, the nearest hit over the shown set, the bounding test, the
// rule for large records, and a marched sphere picked through a drawn frame.
#include <gtest/gtest.h>

#include <GL/glu.h>

#include <cmath>
#include <vector>

#include "cpu_xcreate.h"
#include "march_fixtures.h"
#include "mesh_draw.h"
#include "mesh_geometry.h"
#include "mesh_pick.h"
#include "mesh_prepare.h"
#include "meshtools_fixtures.h"
#include "pick_fixtures.h"
#include "step_factories.h"

namespace {

// A closed box with outward face normals.
varRef closedBox(const float lo[3], const float hi[3])
{
    std::vector<float> p;
    for (int i = 0; i < 8; ++i) p.insert(p.end(), {i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2]});
    const std::vector<int> t = {0, 2, 3, 0, 3, 1,   // z low
                                4, 5, 7, 4, 7, 6,   // z high
                                0, 1, 5, 0, 5, 4,   // y low
                                2, 6, 7, 2, 7, 3,   // y high
                                0, 4, 6, 0, 6, 2,   // x low
                                1, 3, 7, 1, 7, 5};  // x high
    return makeMeshRecord(p, t);
}

class Picking : public TopViewStore {
protected:
    void prepare()
    {
        testing::internal::CaptureStdout();
        prepareMeshes(*store, false, false, false);
        testing::internal::GetCapturedStdout();
    }
    // Picks at world (x, y) of the top view.
    int pickAt(float x, float y, int facing, float depth = 0.0f)
    {
        return pickMesh(*store, x, 100 - y, facing, depth);
    }
};

TEST_F(Picking, BoxesAreClosedWithOutwardNormals)
{
    const float lo[3] = {0, 0, 0}, hi[3] = {1, 2, 3};
    const varRef box = closedBox(lo, hi);
    const MeshView view{box["vert"].rCa().ptr<float>(), 8, box["verti"].rCa().ptr<int>(), 12};
    EXPECT_NEAR(signedVolume(view), 6.0, 1e-9);
    EXPECT_EQ(unpairedEdges(view, [](int i) { return i; }), 0);
}

TEST_F(Picking, FacingFromInsideAndOutsideAMesh)
{
    // The ray starts at z = 0 inside the outer box and runs down to z = -100.
    const float outerLo[3] = {20, 20, -60}, outerHi[3] = {80, 80, 10};
    const float innerLo[3] = {30, 30, -90}, innerHi[3] = {70, 70, -70};
    meshes().push_back(closedBox(outerLo, outerHi));
    meshes().push_back(closedBox(innerLo, innerHi));
    prepare();
    // Any side: the outer box's floor, met from inside.
    EXPECT_EQ(pickAt(50, 50, 0), 0);
    EXPECT_FLOAT_EQ(store->hitPoint[2], -60.0f);
    // Back sides only: the same floor.
    EXPECT_EQ(pickAt(50, 50, 1), 0);
    EXPECT_FLOAT_EQ(store->hitPoint[2], -60.0f);
    // Front sides only: nothing of the surrounding box; the top of the box behind it.
    EXPECT_EQ(pickAt(50, 50, 2), 1);
    EXPECT_FLOAT_EQ(store->hitPoint[2], -70.0f);
    EXPECT_FLOAT_EQ(store->hitPoint[0], 50.0f);

    // Started further down (depth 0.65), outside the outer box: its floor is behind.
    EXPECT_EQ(pickAt(50, 50, 0, 0.65f), 1);
    EXPECT_EQ(pickAt(50, 50, 1, 0.65f), 1);
    EXPECT_FLOAT_EQ(store->hitPoint[2], -90.0f);
    // Beside both boxes.
    store->hitPoint[0] = 7;
    EXPECT_EQ(pickAt(10, 50, 0), -1);
    EXPECT_EQ(store->hitPoint[0], 7.0f);
}

TEST_F(Picking, SeenFromOutsideTheFrontIsTheNearSide)
{
    const float lo[3] = {20, 20, -60}, hi[3] = {80, 80, -20};
    meshes().push_back(closedBox(lo, hi));
    prepare();
    EXPECT_EQ(pickAt(40, 30, 2), 0);
    EXPECT_FLOAT_EQ(store->hitPoint[2], -20.0f);
    EXPECT_EQ(pickAt(40, 30, 1), 0);
    EXPECT_FLOAT_EQ(store->hitPoint[2], -60.0f);
}

TEST_F(Picking, NearestShownHitWinsAndTiesKeepTheFirst)
{
    const float farLo[3] = {20, 20, -80}, farHi[3] = {80, 80, -70};
    const float nearLo[3] = {40, 40, -30}, nearHi[3] = {60, 60, -20};
    meshes().push_back(closedBox(farLo, farHi));
    meshes().push_back(closedBox(nearLo, nearHi));
    meshes().push_back(closedBox(nearLo, nearHi));  // the same surface again
    prepare();
    EXPECT_EQ(pickAt(50, 50, 0), 1);
    EXPECT_EQ(pickAt(30, 30, 0), 0);  // beside the near boxes
    meshes()[1]["disablePaint"].rInt() = 1;
    EXPECT_EQ(pickAt(50, 50, 0), 2);
    store->junkView = true;
    EXPECT_EQ(pickAt(50, 50, 0), 1);
    EXPECT_EQ(pickAt(30, 30, 0), -1);
}

TEST_F(Picking, EmptyStoreOrBrokenRecordPicksNothing)
{
    EXPECT_EQ(pickAt(50, 50, 0), -1);
    const float lo[3] = {20, 20, -60}, hi[3] = {80, 80, -20};
    meshes().push_back(closedBox(lo, hi));
    prepare();
    meshes()[0].remove("maxSize");
    EXPECT_EQ(pickAt(50, 50, 0), -1);
    store->root.rNs().clear();
    EXPECT_EQ(pickAt(50, 50, 0), -1);
}

// A triangle across the ray at (50, 50), z = -50, whose first corner lies
// `reach` units from the ray, and filler triangles far away.
varRef largeRecord(int triangleCount, float reach)
{
    std::vector<float> p = {50 + reach, 50, -50, 0, 0, -50, 0, 100, -50, 500, 500, 500};
    std::vector<int> t = {0, 1, 2};
    for (int i = 1; i < triangleCount; ++i) t.insert(t.end(), {3, 3, 3});
    varRef r = makeMeshRecord(p, t);
    const float centre[3] = {50, 50, -50}, size[3] = {100, 100, 1};
    const varRef box = boxRecord(centre, size);
    for (auto& entry : box.rNs().entries()) r.rNs().entries()[entry.first] = entry.second;
    return r;
}

TEST_F(Picking, LargeRecordsTestOnlyTrianglesNearTheRay)
{
    struct Case {
        int triangles;
        float reach;
        int picked;
    };
    // 21666 triangles are 64998 indices: every triangle is tested.
    const Case cases[] = {{21666, 30, 0}, {21667, 30, -1}, {21667, 9, 0}, {21667, 11, -1}};
    for (const Case& c : cases) {
        meshes().clear();
        meshes().push_back(largeRecord(c.triangles, c.reach));
        EXPECT_EQ(pickAt(50, 50, 0), c.picked) << c.triangles << " triangles, corner " << c.reach << " away";
    }
}

TEST_F(Picking, LargeRecordsFindTheNearestHitWhereverItLies)
{
    // Two crossing triangles at z = -50 and z = -30, one first and one last.
    for (bool nearFirst : {false, true}) {
        varRef r = largeRecord(100000, 2);
        cArray& vert = r["vert"].rCa();
        cArray moved(tFloat, 3, 7, 1);
        std::copy(vert.ptr<float>(), vert.ptr<float>() + 12, moved.ptr<float>());
        const float higher[9] = {52, 50, -30, 0, 0, -30, 0, 100, -30};
        std::copy(higher, higher + 9, moved.ptr<float>() + 12);
        vert = moved;
        int* t = r["verti"].rCa().ptr<int>();
        const int last = 3 * (100000 - 1);
        std::copy(t, t + 3, t + last);  // the z = -50 triangle at the end too
        const int upper[3] = {4, 5, 6};
        std::copy(upper, upper + 3, nearFirst ? t : t + last);
        meshes().clear();
        meshes().push_back(r);
        EXPECT_EQ(pickAt(50, 50, 0), 0);
        EXPECT_FLOAT_EQ(store->hitPoint[2], -30.0f) << nearFirst;
    }
}

TEST_F(Picking, RecordIsSkippedWhenItsDiagonalReachEqualsTheCentreDistance)
{
    // The ray runs from (50, 50, 0) along (0, 0, -100), exactly in floats.
    double a[3], b[3];
    gluUnProject(50, 50, 0, store->modelMatrix, store->projMatrix, store->viewport, &a[0], &a[1], &a[2]);
    gluUnProject(50, 50, 1, store->modelMatrix, store->projMatrix, store->viewport, &b[0], &b[1], &b[2]);
    ASSERT_EQ(std::vector<float>({float(a[0]), float(a[1]), float(a[2])}), (std::vector<float>{50, 50, 0}));
    ASSERT_EQ(std::vector<float>({float(b[0]), float(b[1]), float(b[2])}), (std::vector<float>{50, 50, -100}));
    // Centre (53, 54, -50): |(c - A) x D| = 500, times 1 / |D| = 0.01f gives 5 in floats.
    float maxSize = 5.0f / 1.4142135f;
    for (float m : {std::nextafter(maxSize, 0.0f), maxSize, std::nextafter(maxSize, 10.0f)})
        if (m * 1.4142135f == 5.0f) maxSize = m;
    ASSERT_EQ(maxSize * 1.4142135f, 5.0f);

    varRef r = largeRecord(1, 2);
    r["centerX"].rFloat() = 53;
    r["centerY"].rFloat() = 54;
    r["maxSize"].rFloat() = maxSize;
    meshes().push_back(r);
    EXPECT_EQ(pickAt(50, 50, 0), -1);
    r["maxSize"].rFloat() = std::nextafter(maxSize, 10.0f);
    EXPECT_EQ(pickAt(50, 50, 0), 0);
}

TEST_F(Picking, IndicesOutsideTheVertexArrayAreSkipped)
{
    varRef r = largeRecord(2, 2);
    r["verti"].rCa().ptr<int>()[1] = 4;  // the hit triangle now names a missing vertex
    r["verti"].rCa().ptr<int>()[5] = -1;
    meshes().push_back(r);
    EXPECT_EQ(pickAt(50, 50, 0), -1);

    // Only the broken triangles are left out: an intact one after them is still
    // hit, in a small record and in a large one.
    for (const int triangles : {3, 30000}) {
        varRef s = largeRecord(triangles, 2);
        int* t = s["verti"].rCa().ptr<int>();
        const int last = 3 * (triangles - 1);
        t[last] = 0;
        t[last + 1] = 1;
        t[last + 2] = 2;
        t[1] = 4;   // a missing second corner
        t[3] = -1;  // a missing first corner
        meshes().clear();
        meshes().push_back(s);
        EXPECT_EQ(pickAt(50, 50, 0), 0) << triangles << " triangles";
    }
}

TEST_F(Picking, SplitPartsPickWithTheFirstRecordsVertices)
{
    std::vector<float> p;
    std::vector<int> t;
    const float lo[3] = {10, 10, -40}, hi[3] = {30, 30, -20};
    const float lo2[3] = {60, 60, -40}, hi2[3] = {90, 90, -20};
    for (const varRef& box : {closedBox(lo2, hi2), closedBox(lo, hi)}) {
        const int base = int(p.size() / 3);
        const float* v = box["vert"].rCa().ptr<float>();
        p.insert(p.end(), v, v + 24);
        const int* f = box["verti"].rCa().ptr<int>();
        for (int i = 0; i < 36; ++i) t.push_back(base + f[i]);
    }
    meshes().push_back(makeMeshRecord(p, t));
    testing::internal::CaptureStdout();
    prepareMeshes(*store, false, false, true);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(meshes().size(), 2);
    ASSERT_FALSE(meshes()[1].exists("vert"));
    const int small = meshes()[0]["centerX"].rFloat() < 50 ? 0 : 1;
    EXPECT_EQ(pickAt(20, 20, 2), small);
    EXPECT_EQ(pickAt(75, 75, 2), 1 - small);
    EXPECT_FLOAT_EQ(store->hitPoint[0], 75.0f);
}

// A marched sphere of radius 10.2 about voxel (16.3, 15.7, 14.45); voxel and
// mesh coordinates coincide.
constexpr double kRadius = 10.2;
const double kCentre[3] = {16.3, 15.7, 14.45};

varRef marchedSphere()
{
    const TestVolume v = makeVolume(32, 32, 32, [](int x, int y, int z) {
        const double dx = x - 16.3, dy = y - 15.7, dz = z - 14.45;
        return 8.0 * (kRadius * kRadius - (dx * dx + dy * dy + dz * dz));
    });
    std::unique_ptr<cChain> step(create_cxcreate());
    varRef tree = marchQuietly(*step, v, 0);
    return tree;
}

TEST(PickingAFrame, MarchedSphereIsHitOnItsSurface)
{
    std::unique_ptr<MeshStorage> store = makeStore();
    store->root = marchedSphere();
    const varRef mesh = store->root["meshes"][0];
    const float* v = mesh["vert"].rCa().ptr<float>();
    for (int i = 0; i < mesh["vert"].rCa().height; ++i) {
        const double r = std::hypot(v[3 * i] - kCentre[0], v[3 * i + 1] - kCentre[1], v[3 * i + 2] - kCentre[2]);
        ASSERT_NEAR(r, kRadius, 0.1) << "vertex " << i;
    }
    testing::internal::CaptureStdout();
    prepareMeshes(*store, false, false, true);
    testing::internal::GetCapturedStdout();

    // A perspective frame looking at the sphere from the side, turned a little.
    testWindowSize(160, 120);
    glClearColor(0, 0, 0, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(40, 160.0 / 120.0, 5, 200);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -60);
    glRotatef(30, 1, 0.5f, 0);
    glTranslated(-kCentre[0], -kCentre[1], -kCentre[2]);
    store->lightProgram->Bind();
    store->lightProgram->SetUniform("ampl", 1.0f);
    glColor3f(1, 1, 1);
    drawMeshes(*store, false);
    store->lightProgram->Unbind();
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);

    const int clicks[][2] = {{80, 60}, {70, 55}, {92, 70}, {80, 45}, {66, 66}};
    for (const auto& click : clicks) {
        const int x = click[0], yTop = click[1];
        ASSERT_NE(readPixel(x, 120 - yTop), (Rgb{0, 0, 0})) << "the sphere covers the click";
        ASSERT_EQ(pickMesh(*store, x, yTop, 2, 0.0f), 0);
        // The analytic near intersection of the same ray with the sphere.
        double a[3], b[3];
        gluUnProject(x, 120 - yTop, 0, store->modelMatrix, store->projMatrix, store->viewport, &a[0], &a[1], &a[2]);
        gluUnProject(x, 120 - yTop, 1, store->modelMatrix, store->projMatrix, store->viewport, &b[0], &b[1], &b[2]);
        double d[3], oc[3], dd = 0, od = 0, oo = 0;
        for (int k = 0; k < 3; ++k) {
            d[k] = b[k] - a[k];
            oc[k] = a[k] - kCentre[k];
            dd += d[k] * d[k];
            od += oc[k] * d[k];
            oo += oc[k] * oc[k];
        }
        const double t = (-od - std::sqrt(od * od - dd * (oo - kRadius * kRadius))) / dd;
        const double distance = std::hypot(store->hitPoint[0] - (a[0] + t * d[0]),
                                           store->hitPoint[1] - (a[1] + t * d[1]), store->hitPoint[2] - (a[2] + t * d[2]));
        EXPECT_LT(distance, 0.5) << "click " << x << ", " << yTop;
    }
    // The back of the sphere, seen through it.
    ASSERT_EQ(pickMesh(*store, 80, 60, 1, 0.0f), 0);
    EXPECT_GT(std::hypot(store->hitPoint[0] - kCentre[0], store->hitPoint[1] - kCentre[1],
                         store->hitPoint[2] - kCentre[2]),
              kRadius - 0.1);
    EXPECT_EQ(pickMesh(*store, 2, 2, 0, 0.0f), -1);
}

}  // namespace
