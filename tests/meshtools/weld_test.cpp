/*
 * Tests remove_duplicated_vert, which rewrites a mesh record's "vert" positions and "verti"
 * triangle indices into a welded form. Each position is snapped down to a 1/10000 grid, and one
 * vertex is kept for each distinct cell that a triangle corner uses. The kept vertices are ordered
 * by their integer cell key, not by first use, and every index is rewritten to point at its cell.
 * Table-driven cases pin each of these rules with hand-worked numbers. Further tests cover the
 * printed report, the inputs that throw, VertexMap and vertexKey on their own, and a pseudo-random
 * mesh compared against referenceWeld.
 */
#include <gtest/gtest.h>

#include <string>

#include "mesh_soup.h"
#include "meshtools_fixtures.h"
#include "vertex_weld.h"

namespace {

// One hand-worked weld. Positions are x, y, z triples and triangles index into them three at a
// time. The expected arrays are what remove_duplicated_vert must leave in place of both, compared
// exactly, float for float.
struct WeldCase {
    const char* name;
    std::vector<float> positions;
    std::vector<int> triangles;
    std::vector<float> expectedPositions;
    std::vector<int> expectedTriangles;
};

// Lets gtest print a case by its name in failure messages instead of dumping its vectors.
void PrintTo(const WeldCase& c, std::ostream* os) { *os << c.name; }

class WeldGrid : public ::testing::TestWithParam<WeldCase> {};

TEST_P(WeldGrid, WeldsOnTheTenThousandthGrid)
{
    const WeldCase& c = GetParam();
    varRef mesh = makeMeshRecord(c.positions, c.triangles);
    // The weld prints a key report to stdout, so it is captured and thrown away here. The checks
    // after it require the vertex array to stay three wide, with one row per surviving vertex.
    testing::internal::CaptureStdout();
    remove_duplicated_vert(mesh.rNs());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(arrayValues<float>(mesh["vert"]), c.expectedPositions);
    EXPECT_EQ(arrayValues<int>(mesh["verti"]), c.expectedTriangles);
    EXPECT_EQ(mesh["vert"].rCa().width, 3);
    EXPECT_EQ(mesh["vert"].rCa().height, static_cast<int>(c.expectedPositions.size() / 3));
}

// In negative_small_goes_down, -0.00001 times 10000 is -0.1, which floors to cell -1 and comes
// back as -0.0001. The keys (-1,0,0), (0,10000,0) and (0,0,10000) sort to (-1,0,0), (0,0,10000),
// (0,10000,0), so old vertices 0, 1, 2 become 0, 2, 1. collapsed_triangle_kept shows that a
// triangle whose corners share one cell is still emitted. The name lambda makes each case name
// part of the test name, so names must stay valid identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, WeldGrid,
    ::testing::Values(
        WeldCase{"same_cell_merges",
                 {0.12344f, 0, 0, 0.12346f, 0, 0, 1, 1, 1},
                 {0, 1, 2},
                 {0.1234f, 0, 0, 1, 1, 1},
                 {0, 0, 1}},
        WeldCase{"neighbour_cells_stay_apart",
                 {0.12349f, 0, 0, 0.12351f, 0, 0, 1, 1, 1},
                 {0, 1, 2},
                 {0.1234f, 0, 0, 0.1235f, 0, 0, 1, 1, 1},
                 {0, 1, 2}},
        WeldCase{"negative_small_goes_down",
                 {-0.00001f, 0, 0, 0, 1, 0, 0, 0, 1},
                 {0, 1, 2},
                 {-0.0001f, 0, 0, 0, 0, 1, 0, 1, 0},
                 {0, 2, 1}},
        WeldCase{"unused_vertex_dropped",
                 {5, 5, 5, 0, 0, 0, 1, 0, 0, 0, 1, 0},
                 {1, 2, 3},
                 {0, 0, 0, 0, 1, 0, 1, 0, 0},
                 {0, 2, 1}},
        WeldCase{"key_order_not_index_order",
                 {1, 0, 0, 0, 5, 5, 0, 5, 6},
                 {0, 1, 2},
                 {0, 5, 5, 0, 5, 6, 1, 0, 0},
                 {2, 0, 1}},
        WeldCase{"no_triangles_empties_vertices", {1, 2, 3, 4, 5, 6}, {}, {}, {}},
        WeldCase{"collapsed_triangle_kept",
                 {0, 0, 0, 0.00001f, 0, 0, 0, 0.00002f, 0, 1, 1, 1},
                 {0, 1, 2, 0, 1, 3},
                 {0, 0, 0, 1, 1, 1},
                 {0, 0, 0, 0, 0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Weld, PrintsTheDistinctKeyCount)
{
    // Three corners fall into two cells, since 0 and 0.00001 both land in cell 0, so the report's
    // first line carries 2. The whole printed text, padding included, is pinned exactly.
    varRef mesh = makeMeshRecord({0, 0, 0, 0.00001f, 0, 0, 1, 0, 0}, {0, 1, 2});
    testing::internal::CaptureStdout();
    remove_duplicated_vert(mesh.rNs());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "              2 rmap.mapV.size()\n              1 1\n              2 2\n");
}

TEST(Weld, MissingArraysChangeNothing)
{
    varRef mesh = makeMeshRecord({0, 0, 0}, {});
    // Without a "verti" array the call throws a C string, and the vertex array keeps its single
    // row.
    mesh.remove("verti");
    EXPECT_THROW(remove_duplicated_vert(mesh.rNs()), const char*);
    EXPECT_EQ(mesh["vert"].rCa().height, 1);
}

TEST(Weld, IndexOutsideTheVerticesIsRefused)
{
    // Index 3 with only three vertices makes the call throw, and the triangle array is left
    // exactly as given.
    varRef mesh = makeMeshRecord({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 3});
    EXPECT_THROW(remove_duplicated_vert(mesh.rNs()), const char*);
    EXPECT_EQ(arrayValues<int>(mesh["verti"]), (std::vector<int>{0, 1, 3}));
}

TEST(WeldMap, FindsInsertedKeysAndKeepsTheFirstValue)
{
    VertexMap map;
    const float a[3] = {0.12344f, 2, 3};
    const float b[3] = {0.12346f, 2, 3};
    // a and b share x cell 1234, so the second insert does not replace the value 7. Looking up a
    // key that was never inserted throws a C string and prints its coordinates, then "not found",
    // to stderr.
    map.insert(a, 7);
    map.insert(b, 9);
    EXPECT_EQ(map.find(b), 7);
    const float missing[3] = {1, 2, 3};
    testing::internal::CaptureStderr();
    EXPECT_THROW(map.find(missing), const char*);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), " 1 2 3not found\n");
}

TEST(WeldKey, OrdersLexicographicallyAsSignedInts)
{
    // Scaled keys compare component by component as signed integers. p1's first component -1 is
    // below p2's 0, which decides before the later 9s and -9s are looked at.
    const float p1[3] = {-1, 9, 9};
    const float p2[3] = {0, -9, -9};
    EXPECT_TRUE(vertexKey(p1) < vertexKey(p2));
    EXPECT_FALSE(vertexKey(p2) < vertexKey(p1));
}

}  // namespace

namespace {

// The welded mesh must equal what the ordered map gives: insert every corner,
// number the keys in map order, look every corner up.
TEST(Weld, MatchesTheOrderedMapOnARandomMesh)
{
    std::vector<float> positions;
    unsigned seed = 12345;
    // next is a linear congruential step on unsigned, whose overflow wraps by definition, so every
    // run builds the same mesh. The 600 positions lie between -0.3 and about 0.367 in steps of
    // 1/3000. The 700 triangles draw indices from 0 to 549 only, so vertices 550 to 599 are never
    // used.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int i = 0; i < 3 * 600; ++i) positions.push_back(static_cast<float>(next() % 2001) / 3000.0f - 0.3f);
    std::vector<int> triangles;
    for (int i = 0; i < 3 * 700; ++i) triangles.push_back(static_cast<int>(next() % 550));

    std::vector<float> expectedPositions = positions;
    std::vector<int> expectedTriangles = triangles;
    referenceWeld(expectedPositions, expectedTriangles);

    varRef mesh = makeMeshRecord(positions, triangles);
    testing::internal::CaptureStdout();
    remove_duplicated_vert(mesh.rNs());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(arrayValues<float>(mesh["vert"]), expectedPositions);
    EXPECT_EQ(arrayValues<int>(mesh["verti"]), expectedTriangles);
    // At most 550 vertices can be referenced, so fewer than 550 rows means the reference also
    // dropped or merged at least one of them.
    EXPECT_LT(expectedPositions.size(), 3u * 550u);
}

}  // namespace
