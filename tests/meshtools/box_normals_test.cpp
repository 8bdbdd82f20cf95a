/*
 * Checks the box keys that xr_objects_info writes into each "meshes" record, and the vertex-normal
 * helpers. Box tests wrap hand-made records with treeWith, run xr_objects_info with its output
 * dropped, and read the seven box keys in a fixed order through boxOf. Normal cases run helpers on
 * five vertices prefilled with 5 and compare every float, so stale values would show.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "mesh_box.h"
#include "mesh_prepare.h"
#include "meshtools_fixtures.h"
#include "vertex_normals.h"

namespace {

varRef treeWith(std::vector<varRef> records)
{
    varRef root;
    root.create(tNameSpace);
    root.add("meshes", cNameSpaceArray());
    for (const varRef& r : records) root["meshes"].rNsa().push_back(r);
    return root;
}

std::vector<float> boxOf(const varRef& record)
{
    std::vector<float> v;
    for (const char* k : {"centerX", "centerY", "centerZ", "sizeX", "sizeY", "sizeZ", "maxSize"}) v.push_back(record[k].rFloat());
    return v;
}

void quietInfo(varRef& root)
{
    testing::internal::CaptureStdout();
    xr_objects_info(root);
    testing::internal::GetCapturedStdout();
}

TEST(Box, RecordWithoutTrianglesGetsTheEmptyBox)
{
    varRef root = treeWith({makeMeshRecord({1, 2, 3}, {})});
    quietInfo(root);
    EXPECT_EQ(boxOf(root["meshes"][0]), (std::vector<float>{0, 0, 0, 2e30f, 2e30f, 2e30f, 2e30f}));
}

TEST(Box, LargeRecordsAreSampledOnEveryHundredthTriangle)
{
    // 1000 triangles: only 0, 100, ..., 900 count, so vertex 1 (used by triangle 1) is outside.
    std::vector<float> positions = {0, 0, 0, 50, 50, 50};
    // Vertex 0 is the origin, vertex 1 is (50,50,50), and vertex 2 + i is (i, 0, -i); triangle i
    // uses vertex 1 unless i is a multiple of 100.
    std::vector<int> triangles;
    for (int i = 0; i < 1000; ++i) {
        positions.insert(positions.end(), {float(i), 0, float(-i)});
        triangles.insert(triangles.end(), {0, i % 100 == 0 ? 0 : 1, 2 + i});
    }
    varRef root = treeWith({makeMeshRecord(positions, triangles)});
    quietInfo(root);
    // Only triangles 0, 100, ..., 900 count: x from 0 to 900 and z from -900 to 0 give centre
    // (450, 0, -450) and size (900, 0, 900).
    EXPECT_EQ(boxOf(root["meshes"][0]), (std::vector<float>{450, 0, -450, 900, 0, 900, 900}));
    // 999 triangles: every one counts.
    varRef small = treeWith({makeMeshRecord(positions, std::vector<int>(triangles.begin(), triangles.end() - 3))});
    quietInfo(small);
    // With 999 triangles vertex 1 is included: x 0..998, y 0..50, z -998..50, so centre z is (-998
    // + 50) / 2 = -474 and maxSize is 1048.
    EXPECT_EQ(boxOf(small["meshes"][0]), (std::vector<float>{499, 25, -474, 998, 50, 1048, 1048}));
}

TEST(Box, PartsWithoutVerticesUseTheLastEarlierArray)
{
    varRef first = makeMeshRecord({0, 0, 0, 1, 0, 0, 0, 4, 0}, {0, 1, 2});
    varRef part;
    part.create(tNameSpace);
    part.add("verti", cArray(tInt, 3, 1, 1));
    // The part has indices but no "vert", so they address the first record's vertices, and its box
    // spans the origin and (1, 0, 0).
    part["verti"].rCa().ptr<int>()[0] = 1;
    varRef root = treeWith({first, part});
    quietInfo(root);
    EXPECT_EQ(boxOf(root["meshes"][1]), (std::vector<float>{0.5f, 0, 0, 1, 0, 0, 1}));
}

TEST(Box, RunningTwiceReplacesTheKeysSilently)
{
    varRef root = treeWith({makeMeshRecord({0, 0, 0, 2, 0, 0, 0, 2, 0}, {0, 1, 2})});
    quietInfo(root);
    // Moving vertex 1 to x = 6 changes the box: the second run gives centre (3, 1, 0) and size (6,
    // 2, 0), with nothing on standard error.
    root["meshes"][0]["vert"].rCa().ptr<float>()[3] = 6;
    testing::internal::CaptureStderr();
    quietInfo(root);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(boxOf(root["meshes"][0]), (std::vector<float>{3, 1, 0, 6, 2, 0, 6}));
}

TEST(Box, PartialOldKeysStopTheRemovalAndTheAdding)
{
    // Centre keys and "sizeY" but no "sizeX": removal stops at "sizeX", adding at "sizeY".
    varRef record = makeMeshRecord({0, 0, 0, 2, 0, 0, 0, 2, 0}, {0, 1, 2});
    for (const char* k : {"centerX", "centerY", "centerZ", "sizeY"}) record.add(k, 9.0f);
    varRef root = treeWith({record});
    testing::internal::CaptureStderr();
    quietInfo(root);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "centerX already found \n");
    // The triangle (0,0,0), (2,0,0), (0,2,0) sets centerX to 1 and adds sizeX 2, but the old sizeY
    // of 9 stays and sizeZ is never added.
    EXPECT_EQ(record["centerX"].rFloat(), 1.0f);
    EXPECT_EQ(record["sizeX"].rFloat(), 2.0f);
    EXPECT_EQ(record["sizeY"].rFloat(), 9.0f);
    EXPECT_FALSE(record.exists("sizeZ"));
}

// Two triangles sharing the edge 1-2 of a unit square in the z = 0 plane, plus
// a lone vertex 4 that no triangle uses.
const std::vector<float> kSquare = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 7, 7, 7};
const std::vector<int> kSquareTriangles = {0, 1, 2, 1, 3, 2};

struct NormalCase {
    const char* name;
    std::function<void(float*)> run;
    std::vector<float> expected;
};

void PrintTo(const NormalCase& c, std::ostream* os) { *os << c.name; }

class Normals : public ::testing::TestWithParam<NormalCase> {};

TEST_P(Normals, GiveTheDocumentedRows)
{
    std::vector<float> rows(15, 5.0f);
    GetParam().run(rows.data());
    ASSERT_EQ(rows.size(), GetParam().expected.size());
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_NEAR(rows[i], GetParam().expected[i], 1e-6) << i;
}

const float s2 = 1.0f / std::sqrt(2.0f);
INSTANTIATE_TEST_SUITE_P(
    Operations, Normals,
    ::testing::Values(
        NormalCase{"face_sums",
                   [](float* n) { accumulateFaceNormals(kSquare.data(), 5, kSquareTriangles.data(), 2, n); },
                   {0, 0, 1, 0, 0, 2, 0, 0, 2, 0, 0, 1, 0, 0, 0}},
        NormalCase{"neighbour_sums",
                   [](float* n) {
                       // Face sums add each triangle's unnormalised cross product, of length 1
                       // here, to its corners: z 1, 2, 2, 1, 0. Each vertex then gets all three
                       // corners of each of its triangles: vertex 0 gets 1 + 2 + 2 = 5, and
                       // vertices 1 and 2, in both triangles, get 10.
                       accumulateFaceNormals(kSquare.data(), 5, kSquareTriangles.data(), 2, n);
                       sumTriangleNeighbours(5, kSquareTriangles.data(), 2, n);
                   },
                   {0, 0, 5, 0, 0, 10, 0, 0, 10, 0, 0, 5, 0, 0, 0}},
        NormalCase{"neighbour_corners_normalised",
                   [](float* n) {
                       // Vertex v gets x = v + 1; every used vertex ends at (1, 0, 0), and unused
                       // vertex 4 ends at 0 although its input was 5.
                       for (int i = 0; i < 15; ++i) n[i] = i % 3 == 0 ? float(i / 3 + 1) : 0.0f;
                       sumNeighbourCornersNormalized(5, kSquareTriangles.data(), 2, n);
                   },
                   {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0}},
        NormalCase{"unit_faces",
                   [](float* n) {
                       // Raising vertex 3 gives the second triangle the unit normal (-s2, -s2, 0);
                       // vertices 1 and 2 add it to (0, 0, 1), and dividing by the length sqrt 2
                       // gives (-0.5, -0.5, s2).
                       const std::vector<float> tilted = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 7, 7, 7};
                       const std::vector<int> tris = {0, 1, 2, 1, 3, 2};
                       accumulateUnitFaceNormals(tilted.data(), 5, tris.data(), 2, n);
                   },
                   {0, 0, 1, -0.5f, -0.5f, s2, -0.5f, -0.5f, s2, -s2, -s2, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Normals, NormalizeKeepsTinyVectorsFinite)
{
    float v[3] = {3, 0, 4};
    normalizeVector(v);
    EXPECT_FLOAT_EQ(v[0], 0.6f);
    EXPECT_FLOAT_EQ(v[2], 0.8f);
    float zero[3] = {0, 0, 0};
    normalizeVector(zero);
    EXPECT_EQ(zero[0], 0.0f);
    float tiny[3] = {1e-4f, 0, 0};
    normalizeVector(tiny);
    // 1e-4 ends at 0.1, not 1: very short vectors are scaled up only part way, and a zero vector
    // stays zero.
    EXPECT_FLOAT_EQ(tiny[0], 0.1f);
}

}  // namespace
