#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <iomanip>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "decimate_fixtures.h"

namespace {

// A flat square around a centre vertex 0: corners 1 to 4, four triangles facing +z.
const std::vector<float> kFan = {0, 0, 0, 1, 0, 0, 0, 1, 0, -1, 0, 0, 0, -1, 0};
const std::vector<int> kFanTriangles = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1};

std::vector<float> withoutVertexZero(const std::vector<float>& positions)
{
    return std::vector<float>(positions.begin() + 3, positions.end());
}

TEST(sMeshReduce, WeightCollapsesTheFlatCentreWithItsTraces)
{
    const Decimated d = decimate(makeMeshRecord(kFan, kFanTriangles), byWeight(0.5f));
    EXPECT_EQ(d.collapsed, 1);
    // All four corners are equally near: the lowest index (1) takes the centre's place.
    EXPECT_EQ(d.vert(), withoutVertexZero(kFan));
    EXPECT_EQ(d.verti(), (std::vector<int>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(d.out,
              "     enter mesh \"enter mesh\"\n"
              "      GO weight \"GO weight\"\n"
              "              0 maxSumm\n"
              "              0 minSumm\n"
              "              5 vertexCount\n"
              "              1 deleted\n"
              "              4 vertices.size()\n"
              "              2 triangles.size()\n"
              "            OK? \"OK?\"\n"
              "            OK! \"OK!\"\n"
              "        ~sMesh  \"~sMesh \"\n");
}

TEST(sMeshReduce, AngleCollapsesTheCentreAndTracesTheCountTwice)
{
    // The centre's corners are right angles (cosine 0), the rim's 45 degrees.
    const Decimated d = decimate(makeMeshRecord(kFan, kFanTriangles), byAngle(0.5f));
    EXPECT_EQ(d.collapsed, 1);
    EXPECT_EQ(d.verti(), (std::vector<int>{0, 1, 2, 0, 2, 3}));
    EXPECT_NE(d.out.find("       GO ANGLE \"GO ANGLE\"\n"
                         "              5 vertexCount\n"
                         "              1 deleted\n"
                         "              1 deleted\n"
                         "              4 vertices.size()\n"),
              std::string::npos)
        << d.out;
}

struct ReduceCase {
    const char* name;
    std::vector<float> positions;
    std::vector<int> triangles;
    std::function<int(sMesh&)> reduce;
    int collapsed;
    std::vector<float> vert;
    std::vector<int> verti;
    const char* traceLine;  // printed traceCount times
    size_t traceCount;
};

void PrintTo(const ReduceCase& c, std::ostream* os) { *os << c.name; }

class sMeshReduceCase : public ::testing::TestWithParam<ReduceCase> {};

TEST_P(sMeshReduceCase, CollapsesTheExpectedVertices)
{
    const ReduceCase& c = GetParam();
    const Decimated d = decimate(makeMeshRecord(c.positions, c.triangles), c.reduce);
    EXPECT_EQ(d.collapsed, c.collapsed);
    EXPECT_EQ(d.vert(), c.vert);
    EXPECT_EQ(d.verti(), c.verti);
    EXPECT_EQ(countOf(d.out, c.traceLine), c.traceCount) << d.out;
    EXPECT_EQ(d.out.find("outsize"), std::string::npos);
}

std::vector<float> fanWith(std::initializer_list<float> extra, int moved = -1, float to = 0)
{
    std::vector<float> p = kFan;
    p.insert(p.end(), extra);
    if (moved >= 0) p[size_t(moved)] = to;
    return p;
}

std::vector<int> fanTrianglesWith(std::initializer_list<int> extra)
{
    std::vector<int> t = kFanTriangles;
    t.insert(t.end(), extra);
    return t;
}

const std::vector<float> kFar = {0, 0, 0, 1e20f, 0, 0, 0, 1e20f, 0};

INSTANTIATE_TEST_SUITE_P(
    Cases, sMeshReduceCase,
    ::testing::Values(
        // Corner 3 moves in to x = -0.5 and takes the centre's place.
        ReduceCase{"nearest_neighbour_wins", fanWith({}, 9, -0.5f), kFanTriangles, byWeight(0.5f), 1,
                   withoutVertexZero(fanWith({}, 9, -0.5f)),
                   {2, 0, 1, 2, 3, 0}, "              1 deleted\n", 1},
        // No cosine is below -1: nothing is marked, and the count is traced twice.
        ReduceCase{"angle_threshold_minus_two", kFan, kFanTriangles, byAngle(-2), 0, kFan, kFanTriangles,
                   "              0 deleted\n", 2},
        // Below cosine 0.8 the rim's 45-degree corners mark the rim too; the centre
        // comes first and unmarks it.
        ReduceCase{"adjacent_marked_vertices_collapse_once", kFan, kFanTriangles, byAngle(0.8f), 1,
                   withoutVertexZero(kFan), {0, 1, 2, 0, 2, 3}, "              1 deleted\n",
                   2},
        // An ear (4, 5, 1) on the fan: vertex 5 has one triangle and is marked although
        // threshold -1 marks no vertex with three or more; its collapse takes the ear.
        ReduceCase{"single_triangle_vertex", fanWith({1, -1, 0}), fanTrianglesWith({4, 5, 1}), byWeight(-1), 1, kFan,
                   kFanTriangles, " degraded tri vertex!! \" degraded tri vertex!!\"\n", 1},
        ReduceCase{"coincident_neighbour", {0, 0, 0, 0, 0, 0, 1, 0, 0}, {0, 1, 2}, byWeight(1), 1, {0, 0, 0, 1, 0, 0},
                   {}, "    zero dist!! \"zero dist!!\"\n", 1},
        // Squared distances overflow to infinity: no neighbour is near enough, so the
        // marked vertex keeps its place instead of leaving its triangle behind.
        ReduceCase{"no_usable_neighbour", kFar, {0, 1, 2}, byWeight(1), 0, kFar, {0, 1, 2},
                   "              0 deleted\n", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(sMeshReduce, SecondPassSeesTheMeshTheFirstLeft)
{
    // The first pass deletes the only triangle; its two remaining vertices then have none.
    varRef record = makeMeshRecord({0, 0, 0, 1, 0, 0, 0, 2, 0}, {0, 1, 2});
    int first = -1, second = -1, angle = -1;
    const Decimated d = decimate(record, [&](sMesh& m) {
        first = m.reduceByWeight(1);
        second = m.reduceByWeight(1);
        angle = m.reduceByAngle(1);
        return first;
    });
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(countOf(d.out, "unrefernced vertex!! \"unrefernced vertex!!\"\n"), 2u);
    EXPECT_EQ(d.vert(), (std::vector<float>{1, 0, 0, 0, 2, 0}));
    EXPECT_TRUE(d.verti().empty());
}

// A flat grid of w x h vertices (index y * w + x), each cell split into two
// triangles facing +z.
struct Grid {
    int w, h;
    std::vector<float> positions;
    std::vector<int> triangles;
    Grid(int w_, int h_) : w(w_), h(h_)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) positions.insert(positions.end(), {float(x), float(y), 0});
        for (int y = 0; y + 1 < h; ++y)
            for (int x = 0; x + 1 < w; ++x) {
                const int a = y * w + x, b = a + 1, c = a + w, d = c + 1;
                triangles.insert(triangles.end(), {a, b, c, b, d, c});
            }
    }
    std::set<std::pair<int, int>> edges() const
    {
        std::set<std::pair<int, int>> e;
        for (size_t i = 0; i < triangles.size(); i += 3)
            for (int k = 0; k < 3; ++k) {
                const int a = triangles[i + size_t(k)], b = triangles[i + size_t(k + 1) % 3];
                e.insert({std::min(a, b), std::max(a, b)});
            }
        return e;
    }
    std::vector<int> triangleCounts() const
    {
        std::vector<int> k(positions.size() / 3, 0);
        for (int t : triangles) ++k[size_t(t)];
        return k;
    }
};

TEST(sMeshReduce, FlatGridCollapsesAGreedyIndependentSet)
{
    const Grid g(7, 6);
    const Decimated d = decimate(makeMeshRecord(g.positions, g.triangles), byWeight(0.01f));
    expectValidMesh(d);

    // Every vertex with one or with three or more triangles is marked (flat: s = 0);
    // in index order each still-marked vertex collapses and unmarks its neighbours.
    const auto edges = g.edges();
    const std::vector<int> k = g.triangleCounts();
    std::vector<bool> marked(k.size());
    for (size_t v = 0; v < k.size(); ++v) marked[v] = k[v] == 1 || k[v] >= 3;
    std::set<int> expected;
    for (int v = 0; v < int(k.size()); ++v) {
        if (!marked[size_t(v)]) continue;
        expected.insert(v);
        for (const auto& e : edges)
            if (e.first == v || e.second == v) marked[size_t(e.first == v ? e.second : e.first)] = false;
    }

    // The stored vertices are the survivors, in their old order.
    std::set<int> dropped;
    const std::vector<float> out = d.vert();
    size_t next = 0;
    for (int v = 0; v < int(k.size()); ++v) {
        if (next < out.size() && out[next] == g.positions[3 * size_t(v)] &&
            out[next + 1] == g.positions[3 * size_t(v) + 1])
            next += 3;
        else
            dropped.insert(v);
    }
    EXPECT_EQ(next, out.size());
    EXPECT_EQ(dropped, expected);
    EXPECT_EQ(d.collapsed, int(expected.size()));
    for (const auto& e : edges) EXPECT_FALSE(dropped.count(e.first) && dropped.count(e.second)) << e.first << "-" << e.second;
    std::ostringstream line;
    line << std::setw(15) << expected.size() << " deleted\n";
    EXPECT_NE(d.out.find(line.str()), std::string::npos);
}

TEST(sMeshReduce, ZeroWeightThresholdTakesOnlySingleTriangleVertices)
{
    const Grid g(5, 4);
    const Decimated d = decimate(makeMeshRecord(g.positions, g.triangles), byWeight(0));
    // Two grid corners have one triangle each.
    EXPECT_EQ(d.collapsed, 2);
    EXPECT_EQ(d.record["vert"].rCa().height, 5 * 4 - 2);
    EXPECT_EQ(d.record["verti"].rCa().height, int(g.triangles.size() / 3) - 2);
    expectValidMesh(d);
}

}  // namespace
