/*
 * Runs prepareMeshTree on marched volumes and on hand-built mesh trees, then checks the records,
 * normals, boxes and phase trace it leaves behind. The prepare helper runs the tool on a tree with
 * the given scale, weld and split switches while capturing stdout, and returns the tree together
 * with the union box written into center and size. Marched trees come from a synthetic volume
 * holding two balls and one bright corner sample, so splitting meets a large body, a smaller one
 * and a one-triangle fleck. The other tests build records directly to reach the normals, scale,
 * weld, empty-tree and error branches.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "march_fixtures.h"
#include "mesh_prepare.h"
#include "meshtools_fixtures.h"
#include "step_factories.h"

namespace {

// Holds the prepared tree, the union box and the captured stdout. center and size start at known
// values, so a test that reads them after a branch that never writes them still sees defined
// numbers.
struct Prepared {
    varRef root;
    float center[3] = {0, 0, 0};
    float size[3] = {1, 1, 1};
    std::string out;
};

// Only stdout is captured here. Tests that expect error output capture stderr around this call
// themselves.
Prepared prepare(varRef root, bool scale, bool weld, bool split)
{
    Prepared p;
    p.root = root;
    testing::internal::CaptureStdout();
    prepareMeshTree(p.root, p.center, p.size, scale, weld, split);
    p.out = testing::internal::GetCapturedStdout();
    return p;
}

// Two bright balls of different size and a bright corner sample (one triangle).
varRef marchedTwoBallsAndAFleck()
{
    // Each term is positive inside its shape. The big ball has radius 7 (49 = 7 squared) around
    // (11.3, 11.6, 9.4), and the small ball has radius 4 (16 = 4 squared) around (29.2, 12.3,
    // 9.7). The fleck is the single sample (39, 0, 0). Taking the maximum unites the three shapes,
    // and the factor 20 scales the whole field.
    const TestVolume v = makeVolume(40, 24, 20, [](int x, int y, int z) {
        const double big = 49.0 - ((x - 11.3) * (x - 11.3) + (y - 11.6) * (y - 11.6) + (z - 9.4) * (z - 9.4));
        const double small = 16.0 - ((x - 29.2) * (x - 29.2) + (y - 12.3) * (y - 12.3) + (z - 9.7) * (z - 9.7));
        const double fleck = (x == 39 && y == 0 && z == 0) ? 100.0 : -1.0;
        return 20.0 * std::max(std::max(big, small), fleck);
    });
    // The unique_ptr owns the step and releases it when this function returns.
    std::unique_ptr<cChain> step(create_cxcreate());
    varRef tree = marchQuietly(*step, v, 0);
    return tree;
}

TEST(Prepare, MarchedSurfaceSplitsIntoItsBodies)
{
    const varRef marched = marchedTwoBallsAndAFleck();
    const int vertexCount = marched["meshes"][0]["vert"].rCa().height;
    const Prepared p = prepare(marched, false, false, true);
    cNameSpaceArray& meshes = p.root["meshes"].rNsa();
    // Three bodies give two records, because the fleck's single triangle is not kept.
    ASSERT_EQ(meshes.size(), 2);
    // Record 0 keeps every marched vertex and gets one normal per vertex. Record 1 holds no vertex
    // or normal arrays of its own.
    EXPECT_EQ(meshes[0]["vert"].rCa().height, vertexCount);
    EXPECT_EQ(meshes[0]["norm"].rCa().height, vertexCount);
    EXPECT_FALSE(meshes[1].exists("vert"));
    EXPECT_FALSE(meshes[1].exists("norm"));
    // Surface area grows with the square of the radius, 49 against 16, so the big ball has well
    // over twice the small ball's triangles.
    EXPECT_GT(meshes[0]["verti"].rCa().height, 2 * meshes[1]["verti"].rCa().height);
    for (int r = 0; r < 2; ++r) EXPECT_EQ(meshes[r]["disablePaint"].rInt(), 0);
    // The big ball's box, sampled on every 100th triangle: centre near (11.3, 11.6, 9.4 - 1) in sample space (slice j at z = j).
    EXPECT_NEAR(meshes[0]["centerX"].rFloat(), 11.3f, 1.5f);
    EXPECT_NEAR(meshes[0]["centerZ"].rFloat(), 8.4f, 1.5f);
    // The union box spans both balls.
    EXPECT_NEAR(p.center[0], (11.3f - 7 + 29.2f + 4) / 2, 1.5f);
    EXPECT_NEAR(p.size[0], (29.2f + 4) - (11.3f - 7), 3.0f);
    // The phases in their order, each timer reporting when its phase ends.
    size_t last = 0;
    // Each label is searched from where the previous one was found, so the loop checks order as
    // well as presence. A missing label leaves last unchanged, so the labels after it are still
    // checked.
    for (const char* line : {"meshNormals time", "index count time", " rSize\n", "split time", "recreate time",
                             "root[\"meshes\"].rNsa().size()\n", "xr_split_objects time", "meshNormals1 time",
                             "xr_objects_info time"}) {
        const size_t at = p.out.find(line, last);
        EXPECT_NE(at, std::string::npos) << line << "\n" << p.out;
        if (at != std::string::npos) last = at;
    }
}

TEST(Prepare, NormalsPointOutOfTheMarchedBodies)
{
    const Prepared p = prepare(marchedTwoBallsAndAFleck(), false, false, false);
    const varRef mesh = p.root["meshes"][0];
    const float* v = mesh["vert"].rCa().ptr<float>();
    const float* n = mesh["norm"].rCa().ptr<float>();
    int inward = 0;
    for (int i = 0; i < mesh["vert"].rCa().height; ++i) {
        // Vertices with x below 20 belong to the big ball, the rest to the small one. c serves
        // only as that flag.
        const float* c = v[3 * i] < 20 ? nullptr : v;  // which ball
        // The z centres are one below the volume's 9.7 and 9.4, matching the slice offset used in
        // the first test.
        const float cx = c ? 29.2f : 11.3f, cy = c ? 12.3f : 11.6f, cz = c ? 8.7f : 8.4f;
        // d is the normal's dot product with the vector from the ball centre. It is positive when
        // the normal points away from the centre.
        const float d = n[3 * i] * (v[3 * i] - cx) + n[3 * i + 1] * (v[3 * i + 1] - cy) + n[3 * i + 2] * (v[3 * i + 2] - cz);
        // Vertices beyond x = 37 belong to the corner fleck, which is centred on neither ball.
        if (v[3 * i] > 37) continue;  // the corner fleck
        if (d <= 0) ++inward;
    }
    EXPECT_EQ(inward, 0);
}

TEST(Prepare, WithoutSplitARecordGetsNormalsFromItsVertices)
{
    varRef root;
    root.create(tNameSpace);
    root.add("meshes", cNameSpaceArray());
    root["meshes"].rNsa().push_back(makeMeshRecord({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}));
    // These corners are ordered so that the face normal points along -z. Record 0's corners give
    // +z.
    varRef second = makeMeshRecord({0, 0, 5, 0, 1, 5, 1, 0, 5}, {0, 1, 2});
    // A disablePaint already present is kept (1 below), while record 0 is given 0.
    second.add("disablePaint", 1);
    root["meshes"].rNsa().push_back(second);
    const Prepared p = prepare(root, false, false, false);
    // Each corner: face normal (0, 0, 1), then two smoothing passes multiply by 3 and 3.
    EXPECT_EQ(arrayValues<float>(p.root["meshes"][0]["norm"]), (std::vector<float>{0, 0, 9, 0, 0, 9, 0, 0, 9}));
    EXPECT_EQ(arrayValues<float>(p.root["meshes"][1]["norm"]), (std::vector<float>{0, 0, -9, 0, 0, -9, 0, 0, -9}));
    EXPECT_EQ(p.root["meshes"][0]["disablePaint"].rInt(), 0);
    EXPECT_EQ(p.root["meshes"][1]["disablePaint"].rInt(), 1);
    // The union box runs from (0, 0, 0) to (1, 1, 5), which gives centre (0.5, 0.5, 2.5) and size
    // (1, 1, 5).
    EXPECT_EQ(std::vector<float>(p.center, p.center + 3), (std::vector<float>{0.5f, 0.5f, 2.5f}));
    EXPECT_EQ(std::vector<float>(p.size, p.size + 3), (std::vector<float>{1, 1, 5}));
}

TEST(Prepare, ShortNormalsFromAFileAreRebuiltForEveryVertex)
{
    varRef root;
    root.create(tNameSpace);
    root.add("meshes", cNameSpaceArray());
    varRef record = makeMeshRecord({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
    // A norm array of one row for three vertices must be replaced rather than kept.
    record.add("norm", cArray(tFloat, 3, 1, 1));
    root["meshes"].rNsa().push_back(record);
    const Prepared p = prepare(root, false, false, false);
    EXPECT_EQ(p.root["meshes"][0]["norm"].rCa().height, 3);
}

TEST(Prepare, ScaleAndWeldBranches)
{
    varRef root;
    root.create(tNameSpace);
    root.add("meshes", cNameSpaceArray());
    root["meshes"].rNsa().push_back(
        makeMeshRecord({0, 0, 0, 2, 0, 0, 0, 2, 0, 2.00001f, 0, 0, 2, 2, 0}, {0, 1, 2, 3, 4, 2}));
    const Prepared p = prepare(root, true, true, false);
    EXPECT_EQ(p.root["meshes"][0]["vert"].rCa().height, 4);
    EXPECT_NE(p.out.find("xr_scale time"), std::string::npos);
    EXPECT_NE(p.out.find("remove_duplicated_vert time"), std::string::npos);
}

TEST(Prepare, TreesWithoutMeshesAreLeftAlone)
{
    varRef empty;
    empty.create(tNameSpace);
    // Neither a tree without a meshes key nor an empty meshes array gains anything, even with
    // every switch on.
    EXPECT_EQ(prepare(empty, true, true, true).root.rNs().size(), 0u);
    varRef noRecords;
    noRecords.create(tNameSpace);
    noRecords.add("meshes", cNameSpaceArray());
    EXPECT_EQ(prepare(noRecords, true, true, true).root["meshes"].rNsa().size(), 0);
}

TEST(Prepare, RecordZeroWithoutVerticesThrows)
{
    varRef root;
    root.create(tNameSpace);
    root.add("meshes", cNameSpaceArray());
    varRef record;
    record.create(tNameSpace);
    root["meshes"].rNsa().push_back(record);
    float c[3], s[3];
    // Record 0 has no vert array, and the tool reports this by throwing a C string.
    EXPECT_THROW(prepareMeshTree(root, c, s, false, false, true), const char*);
}

TEST(Prepare, UnionBoxFailureDumpsTheTreeAndGoesOn)
{
    // An old "sizeY" without "sizeX" stops the box keys short of "sizeZ", which the
    // union box then misses.
    varRef root;
    root.create(tNameSpace);
    root.add("meshes", cNameSpaceArray());
    root["meshes"].rNsa().push_back(makeMeshRecord({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}));
    varRef broken = makeMeshRecord({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
    broken.add("sizeY", 4.0f);
    root["meshes"].rNsa().push_back(broken);
    testing::internal::CaptureStderr();
    const Prepared p = prepare(root, false, false, false);
    testing::internal::GetCapturedStderr();
    // stderr is captured only to keep the run quiet. The stdout trace must show the catch::
    // marker, and record 1 must still get disablePaint, which shows that the tool carried on past
    // the failure.
    EXPECT_NE(p.out.find("catch::"), std::string::npos);
    EXPECT_EQ(p.root["meshes"][1]["disablePaint"].rInt(), 0);
}

}  // namespace
