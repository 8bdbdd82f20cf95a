// The step's exact rules: case bits, edge points, weld slots, dropped triangles,
// slice reduction, matrix and the empty runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <set>
#include <tuple>

#include "cpu_xcreate.h"
#include "march_fixtures.h"
#include "march_reference.h"
#include "march_tables.h"
#include "meshtools_fixtures.h"
#include "step_factories.h"

namespace {

varRef quietMarch(const TestVolume& v, int thresh, int startImage = 0, int zReduction = 1)
{
    std::unique_ptr<cChain> step(create_cxcreate());
    varRef tree = marchQuietly(*step, v, thresh, startImage, zReduction);
    return tree;
}

std::vector<float> vertsOf(const varRef& tree) { return arrayValues<float>(tree["meshes"][0]["vert"]); }
std::vector<int> trisOf(const varRef& tree) { return arrayValues<int>(tree["meshes"][0]["verti"]); }

TEST(MarchOrder, NoisyVolumeMatchesThePlainRulesExactly)
{
    unsigned seed = 7;
    const TestVolume v = makeVolume(23, 17, 9, [&](int x, int y, int z) {
        seed = seed * 1664525u + 1013904223u;
        const double blob = 600.0 - 9.0 * ((x - 11) * (x - 11) + (y - 8) * (y - 8) + 2 * (z - 4) * (z - 4));
        return blob + static_cast<double>(seed >> 24) - 128.0;
    });
    for (int thresh : {-200, 0, 150}) {
        const ReferenceMarch ref(v, thresh);
        const varRef tree = quietMarch(v, thresh);
        ASSERT_FALSE(ref.tris.empty());
        EXPECT_EQ(vertsOf(tree), ref.verts) << thresh;
        EXPECT_EQ(trisOf(tree), ref.tris) << thresh;
    }
}

TEST(MarchOrder, UniformRunsAreSkippedWithoutLosingCubes)
{
    // Long uniform rows with single crossings at every offset of an 8-cube word.
    TestVolume v = makeVolume(40, 4, 3, [](int, int, int) { return 500.0; });
    for (int x = 0; x < 40; x += 3) v.at(x, 1 + x % 2, 1) = 32768 - 300;
    const ReferenceMarch ref(v, 0);
    const varRef tree = quietMarch(v, 0);
    EXPECT_EQ(vertsOf(tree), ref.verts);
    EXPECT_EQ(trisOf(tree), ref.tris);
}

TEST(MarchThreshold, SampleEqualToTheThresholdCountsAsBelow)
{
    // One dark sample in bright surroundings; equal to the threshold it still
    // sets its corner bit, one above it does not.
    for (const auto& [offset, expectSurface] : {std::pair<int, bool>{0, true}, {-1, true}, {1, false}}) {
        TestVolume v = makeVolume(3, 3, 2, [](int, int, int) { return 400.0; });
        v.at(1, 1, 0) = static_cast<uint16_t>(32768 - 450 + offset);
        const varRef tree = quietMarch(v, -450);
        EXPECT_EQ(tree.rNs().has("meshes"), expectSurface) << offset;
    }
}

TEST(MarchWeld, PointOnASampleIsSharedThroughOneSlot)
{
    // Lower slice: a sample exactly at the threshold, so every edge leaving it
    // lands on it. Upper slice: a darker sample above it, so the surface is a
    // cap whose triangles meet at that sample point.
    TestVolume v = makeVolume(3, 3, 2, [](int, int, int) { return 300.0; });
    v.at(1, 1, 0) = 32768 - 100;
    v.at(1, 1, 1) = 32768 - 200;
    const varRef tree = quietMarch(v, -100);
    const std::vector<float> verts = vertsOf(tree);
    const std::vector<int> tris = trisOf(tree);
    int onSample = -1, copies = 0;
    for (size_t i = 0; i < verts.size() / 3; ++i)
        if (verts[3 * i] == 1 && verts[3 * i + 1] == 1 && verts[3 * i + 2] == 0) {
            onSample = static_cast<int>(i);
            ++copies;
        }
    ASSERT_EQ(copies, 1);
    std::set<int> cubesUsingIt;
    int uses = 0;
    for (size_t t = 0; t < tris.size() / 3; ++t)
        for (int k = 0; k < 3; ++k)
            if (tris[3 * t + k] == onSample) ++uses;
    EXPECT_GE(uses, 4);
}

TEST(MarchWeld, CollapsedTrianglesAreDroppedButTheirVerticesStay)
{
    // Every edge point lands on the one sample: all triangles collapse.
    TestVolume v = makeVolume(3, 3, 2, [](int, int, int) { return 300.0; });
    v.at(1, 1, 0) = 32768 - 100;
    const varRef tree = quietMarch(v, -100);
    EXPECT_EQ(vertsOf(tree), (std::vector<float>{1, 1, 0}));
    EXPECT_TRUE(trisOf(tree).empty());
}

TEST(MarchWeld, LastBitDifferenceOfASharedEdgeMakesTwoVertices)
{
    // Find samples a <= c < b whose crossing, computed from the low end by one
    // cube and from the high end by its neighbour, differs in the last bit.
    const int c = 32768;
    const float xf = 300.0f;
    int a = 0, b = 0;
    for (int da = 0; da < 300 && !a; ++da)
        for (int db = 1; db < 300 && !a; ++db) {
            const float low = xf + float(c - (c - da)) / float((c + db) - (c - da));
            const float high = (xf + 1) - float(c - (c + db)) / float((c - da) - (c + db));
            if (low != high) a = c - da, b = c + db;
        }
    ASSERT_NE(a, 0);
    TestVolume v = makeVolume(302, 3, 2, [](int, int, int) { return 500.0; });
    v.at(300, 1, 0) = static_cast<uint16_t>(a);
    v.at(301, 1, 0) = static_cast<uint16_t>(b);
    const std::vector<float> verts = vertsOf(quietMarch(v, 0));
    std::vector<float> onEdge;
    for (size_t i = 0; i < verts.size() / 3; ++i)
        if (verts[3 * i + 1] == 1 && verts[3 * i + 2] == 0 && verts[3 * i] > 300 && verts[3 * i] < 301)
            onEdge.push_back(verts[3 * i]);
    ASSERT_EQ(onEdge.size(), 2u);
    EXPECT_EQ(std::nextafter(std::min(onEdge[0], onEdge[1]), 1000.0f), std::max(onEdge[0], onEdge[1]));
}

// Samples of one slice: a dark blob whose size changes from slice to slice.
TestVolume layeredBlob(int depth)
{
    return makeVolume(12, 11, depth, [](int x, int y, int z) {
        const double r = 2.0 + (z % 4);
        return 40.0 * ((x - 5.5) * (x - 5.5) + (y - 5.2) * (y - 5.2) - r * r);
    });
}

TEST(MarchReduction, EveryNthSliceIsMarchedAndPlacedAtItsSeriesIndex)
{
    const TestVolume all = layeredBlob(7);
    TestVolume kept = all;
    kept.depth = 3;
    kept.samples.clear();
    for (int z : {0, 3, 6})
        kept.samples.insert(kept.samples.end(), all.samples.begin() + size_t(z) * 132,
                            all.samples.begin() + size_t(z + 1) * 132);
    const int start = 5;
    const varRef reduced = quietMarch(all, 0, start, 3);
    const varRef plain = quietMarch(kept, 0, start, 1);
    std::vector<float> expected = vertsOf(plain);
    for (size_t i = 2; i < expected.size(); i += 3) expected[i] = (expected[i] - float(start)) * 3.0f + float(start);
    EXPECT_EQ(vertsOf(reduced), expected);
    EXPECT_EQ(trisOf(reduced), trisOf(plain));
    // The kept slice j lies at series index start + 3j.
    float zMin = 1e9f, zMax = -1e9f;
    for (size_t i = 2; i < expected.size(); i += 3) zMin = std::min(zMin, expected[i]), zMax = std::max(zMax, expected[i]);
    EXPECT_EQ(zMin, float(start));
    EXPECT_EQ(zMax, float(start + 6));
}

TEST(MarchMatrix, VerticesAreMappedWithTheUpperThreeRows)
{
    const TestVolume v = layeredBlob(3);
    const std::vector<float> plain = vertsOf(quietMarch(v, 0, 2));
    std::unique_ptr<cChain> step(create_cxcreate());
    varRef head = makeMarchHead(v.width, v.height, 2, 0);
    testing::internal::CaptureStdout();
    step->process(head);
    std::vector<varRef> slices;
    for (int z = 0; z < v.depth; ++z) step->process(slices.emplace_back(makeSliceEvent(v, z)));
    varRef end = makeEndEvent();
    const float m[16] = {2, 0, 0, 7, 0, 3, 1, 7, 0.5f, 0, 4, 7, 10, 20, 30, 9};
    end.add("ftm", cArray(tFloat, 16, 1, 1));
    std::memcpy(end["ftm"].rCa().data, m, sizeof m);
    step->process(end);
    testing::internal::GetCapturedStdout();
    const std::vector<float> mapped = vertsOf(end);
    ASSERT_EQ(mapped.size(), plain.size());
    for (size_t i = 0; i < plain.size(); i += 3) {
        const float x = plain[i], y = plain[i + 1], z = plain[i + 2];
        EXPECT_EQ(mapped[i], m[0] * x + m[4] * y + m[8] * z + m[12]);
        EXPECT_EQ(mapped[i + 1], m[1] * x + m[5] * y + m[9] * z + m[13]);
        EXPECT_EQ(mapped[i + 2], m[2] * x + m[6] * y + m[10] * z + m[14]);
    }
    EXPECT_EQ(end.rNs().size(), 2u);  // "meshes" and "name"; "ftm" and "eventType" are gone
    EXPECT_EQ(end["name"].rString(), "ROOT");
}

// A host may start the series below 0: the first pairs then lie at z = 0 and
// below, where a point must not match a cache slot that no point has written.
TEST(MarchWeld, SeriesStartingBelowZeroWeldsLikeAnyOther)
{
    // Many samples equal to the threshold: their points lie on samples (slot 3).
    const TestVolume v = makeVolume(7, 6, 5, [](int x, int y, int z) { return 10.0 * ((x + 2 * y + 3 * z) % 5 - 2); });
    const std::vector<int> tris = trisOf(quietMarch(v, 0, 0));
    const std::vector<float> verts = vertsOf(quietMarch(v, 0, 0));
    ASSERT_FALSE(tris.empty());
    for (int start : {-1, -2, -4}) {
        const varRef shifted = quietMarch(v, 0, start);
        EXPECT_EQ(trisOf(shifted), tris) << start;
        const std::vector<float> moved = vertsOf(shifted);
        ASSERT_EQ(moved.size(), verts.size()) << start;
        for (size_t i = 0; i < verts.size(); i += 3) {
            EXPECT_EQ(moved[i], verts[i]);
            EXPECT_EQ(moved[i + 1], verts[i + 1]);
            EXPECT_NEAR(moved[i + 2], verts[i + 2] + float(start), 1e-5f);
        }
    }
}

struct EmptyRun {
    const char* name;
    int width, height, depth;
    double value;
};

void PrintTo(const EmptyRun& r, std::ostream* os) { *os << r.name; }

class MarchEmpty : public ::testing::TestWithParam<EmptyRun> {};

TEST_P(MarchEmpty, EndRecordIsLeftEmpty)
{
    const EmptyRun& r = GetParam();
    TestVolume v = makeVolume(r.width, r.height, r.depth, [&](int x, int, int) { return x % 2 ? r.value : -r.value; });
    const varRef tree = quietMarch(v, 0);
    EXPECT_EQ(tree.rNs().size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Runs, MarchEmpty,
                         ::testing::Values(EmptyRun{"no_slice", 4, 4, 0, 100}, EmptyRun{"one_slice", 4, 4, 1, 100},
                                           EmptyRun{"one_column", 1, 4, 3, 100}, EmptyRun{"one_row", 4, 1, 3, 100},
                                           EmptyRun{"no_crossing", 4, 4, 3, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// More triangles in one slice pair than the ring holds: all of them are kept, in
// the reverse order of their generation.
TEST(MarchRing, SlicePairBeyondTheRingKeepsEveryTriangle)
{
    const TestVolume v = makeVolume(600, 600, 2, [](int x, int y, int z) { return (x + y + z) % 2 ? 100.0 : -100.0; });
    const varRef tree = quietMarch(v, 0);
    const std::vector<int> tris = trisOf(tree);
    const int vertexCount = tree["meshes"][0]["vert"].rCa().height;
    EXPECT_EQ(tris.size() / 3, 4u * 599u * 599u);
    EXPECT_GT(tris.size() / 3, size_t(CpuXCreate::kRingSize));
    int bad = 0;
    for (int i : tris) bad += i < 0 || i >= vertexCount;
    EXPECT_EQ(bad, 0);
    // The last cube generated is welded first.
    EXPECT_EQ(tris[0], 0);
    const std::vector<float> verts = vertsOf(tree);
    EXPECT_GT(verts[0], 597.0f);
    EXPECT_GT(verts[1], 597.0f);
}

}  // namespace
