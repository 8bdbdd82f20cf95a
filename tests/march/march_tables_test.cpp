// The case tables checked against their definition and against the geometry
// of the cube: edges per case, orientation of every triangle, closed surfaces.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "march_tables.h"

namespace {

const int kEdgeEnds[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                              {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
const int kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

bool isSet(int cubeCase, int corner) { return (cubeCase >> corner) & 1; }

std::vector<std::array<int, 3>> trianglesOf(int cubeCase)
{
    std::vector<std::array<int, 3>> t;
    const int16_t* row = marchTriangleTable[cubeCase];
    for (int i = 0; i < 15 && row[i] >= 0; i += 3) t.push_back({row[i], row[i + 1], row[i + 2]});
    return t;
}

using Vec = std::array<double, 3>;

Vec edgeMidpoint(int e)
{
    const int* a = kCorner[kEdgeEnds[e][0]];
    const int* b = kCorner[kEdgeEnds[e][1]];
    return {(a[0] + b[0]) / 2.0, (a[1] + b[1]) / 2.0, (a[2] + b[2]) / 2.0};
}

Vec sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec cross(const Vec& a, const Vec& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Trilinear blend of +1 at set corners and -1 at the others.
double setSide(int cubeCase, const Vec& p)
{
    double s = 0;
    for (int k = 0; k < 8; ++k) {
        double w = 1;
        for (int a = 0; a < 3; ++a) w *= kCorner[k][a] ? p[a] : 1 - p[a];
        s += w * (isSet(cubeCase, k) ? 1 : -1);
    }
    return s;
}

// A face whose set corners lie on one diagonal only, or two set (or unset)
// corners opposite through the cube: the cases whose surface is not unique.
bool ambiguous(int cubeCase)
{
    const int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto& f : faces) {
        const bool a = isSet(cubeCase, f[0]), b = isSet(cubeCase, f[1]);
        if (a == isSet(cubeCase, f[2]) && b == isSet(cubeCase, f[3]) && a != b) return true;
    }
    const int few = __builtin_popcount(cubeCase) <= 4 ? cubeCase : 255 - cubeCase;
    for (const auto& d : {std::pair{0, 6}, {1, 7}, {2, 4}, {3, 5}})
        if (few == ((1 << d.first) | (1 << d.second))) return true;
    return false;
}

// Directed triangle edges (in edge numbers) that no triangle of the row runs back along.
std::set<std::pair<int, int>> outline(int cubeCase)
{
    std::set<std::pair<int, int>> directed;
    for (const auto& t : trianglesOf(cubeCase))
        for (int k = 0; k < 3; ++k) directed.insert({t[k], t[(k + 1) % 3]});
    std::set<std::pair<int, int>> open;
    for (const auto& d : directed)
        if (!directed.count({d.second, d.first})) open.insert(d);
    return open;
}

TEST(MarchTables, EdgeBitsMarkTheEdgesWhoseCornersDiffer)
{
    for (int c = 0; c < 256; ++c) {
        int mask = 0;
        for (int e = 0; e < 12; ++e)
            if (isSet(c, kEdgeEnds[e][0]) != isSet(c, kEdgeEnds[e][1])) mask |= 1 << e;
        EXPECT_EQ(marchEdgeTable[c], mask) << c;
    }
}

TEST(MarchTables, EachRowUsesExactlyTheCutEdgesInWholeTriangles)
{
    for (int c = 0; c < 256; ++c) {
        const int16_t* row = marchTriangleTable[c];
        int n = 0, used = 0;
        while (n < 16 && row[n] >= 0) used |= 1 << row[n++];
        EXPECT_LE(n, 15) << c;
        EXPECT_EQ(n % 3, 0) << c;
        for (int i = n; i < 16; ++i) EXPECT_EQ(row[i], -1) << c;
        EXPECT_EQ(used, marchEdgeTable[c]) << c;
        for (const auto& t : trianglesOf(c)) EXPECT_TRUE(t[0] != t[1] && t[1] != t[2] && t[0] != t[2]) << c;
    }
}

TEST(MarchTables, KnownRows)
{
    const std::map<int, std::vector<int>> rows = {{0, {}},
                                                  {1, {0, 8, 3}},
                                                  {2, {0, 1, 9}},
                                                  {3, {1, 8, 3, 9, 8, 1}},
                                                  {4, {1, 2, 10}},
                                                  {254, {0, 3, 8}},
                                                  {255, {}}};
    for (const auto& [c, expected] : rows) {
        std::vector<int> got;
        for (const auto& t : trianglesOf(c)) got.insert(got.end(), t.begin(), t.end());
        EXPECT_EQ(got, expected) << c;
    }
}

// Every triangle's face normal (b - a) x (c - a) points toward the set corners
// (samples at or below the threshold): out of bright bodies.
TEST(MarchTables, EveryTriangleFacesTheSetCorners)
{
    for (int c = 1; c < 255; ++c)
        for (const auto& t : trianglesOf(c)) {
            const Vec a = edgeMidpoint(t[0]), b = edgeMidpoint(t[1]), d = edgeMidpoint(t[2]);
            const Vec n = cross(sub(b, a), sub(d, a));
            const Vec centre = {(a[0] + b[0] + d[0]) / 3, (a[1] + b[1] + d[1]) / 3, (a[2] + b[2] + d[2]) / 3};
            const double step = 0.01;
            const Vec ahead = {centre[0] + step * n[0], centre[1] + step * n[1], centre[2] + step * n[2]};
            const Vec behind = {centre[0] - step * n[0], centre[1] - step * n[1], centre[2] - step * n[2]};
            EXPECT_GT(setSide(c, ahead), setSide(c, behind)) << "case " << c << " triangle " << t[0] << " " << t[1]
                                                             << " " << t[2];
        }
}

// Swapping set and unset corners of an unambiguous case gives the same surface
// turned over: the same outline run the other way.
TEST(MarchTables, ComplementaryCasesAreTheSameSurfaceTurnedOver)
{
    int unambiguous = 0;
    for (int c = 1; c < 255; ++c) {
        if (ambiguous(c)) continue;
        ++unambiguous;
        std::set<std::pair<int, int>> reversed;
        for (const auto& d : outline(255 - c)) reversed.insert({d.second, d.first});
        EXPECT_EQ(outline(c), reversed) << c;
    }
    EXPECT_EQ(unambiguous, 126);
}

// On random volumes every lattice edge point joins the triangles of all cubes
// around it into a closed, consistently oriented surface: each directed edge
// between two points appears once and its reverse once, away from the border.
TEST(MarchTables, RandomVolumesGiveClosedOrientedSurfaces)
{
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int trial = 0; trial < 60; ++trial) {
        const int n = 5 + trial % 4;
        std::vector<int> samples(size_t(n) * n * n);
        for (int& s : samples) s = int(next() >> 22) * 2 + 1;  // odd: never equal to the even threshold
        const int threshold = 128 * (1 + trial % 14);
        auto at = [&](int x, int y, int z) { return samples[(size_t(z) * n + y) * n + x]; };
        // A point is its lattice edge: lower end and axis.
        auto pointOf = [&](int x, int y, int z, int e) {
            const int* a = kCorner[kEdgeEnds[e][0]];
            const int* b = kCorner[kEdgeEnds[e][1]];
            const int axis = a[0] != b[0] ? 0 : a[1] != b[1] ? 1 : 2;
            return std::array<int, 4>{x + std::min(a[0], b[0]), y + std::min(a[1], b[1]), z + std::min(a[2], b[2]),
                                      axis};
        };
        std::map<std::pair<std::array<int, 4>, std::array<int, 4>>, int> directed;
        for (int z = 0; z + 1 < n; ++z)
            for (int y = 0; y + 1 < n; ++y)
                for (int x = 0; x + 1 < n; ++x) {
                    int c = 0;
                    for (int k = 0; k < 8; ++k)
                        if (threshold >= at(x + kCorner[k][0], y + kCorner[k][1], z + kCorner[k][2])) c |= 1 << k;
                    for (const auto& t : trianglesOf(c))
                        for (int k = 0; k < 3; ++k)
                            ++directed[{pointOf(x, y, z, t[k]), pointOf(x, y, z, t[(k + 1) % 3])}];
                }
        // A point on the volume's outer faces may bound the surface.
        auto onBorder = [&](const std::array<int, 4>& p) {
            for (int a = 0; a < 3; ++a)
                if (a != p[3] && (p[a] == 0 || p[a] == n - 1)) return true;
            return false;
        };
        int doubled = 0, open = 0;
        for (const auto& [edge, count] : directed) {
            doubled += count != 1;
            if (!directed.count({edge.second, edge.first}) && !(onBorder(edge.first) && onBorder(edge.second))) ++open;
        }
        EXPECT_EQ(doubled, 0) << trial;
        EXPECT_EQ(open, 0) << trial;
    }
}

}  // namespace
