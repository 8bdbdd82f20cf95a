/*
 * Tests the two splitters on triangle soups built from fans. xr_split_objects_recreate keeps
 * record 0's vertex array and gives each later record only its triangles; xr_split_objects gives
 * each kept part its own compacted vertices. Soup builds the fans and remembers each part's
 * triangles, so the expected records come straight from it. treeOf wraps a soup in a one-record
 * tree, and quiet runs a splitter with stdout captured. The cases cover ordering by size with ties
 * broken by root id, merging through a shared triangle, the 2000-record cap, dropping small parts
 * and refusing out-of-range indices.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "mesh_split.h"
#include "meshtools_fixtures.h"

namespace {

// Triangle soups made of fans: each part is a fan of `count` triangles around its
// own centre vertex; the parts' triangles can be interleaved.
struct Soup {
    // Flat xyz triples, three floats per vertex.
    std::vector<float> positions;
    // Flat index triples for every part, in the order grow wrote them.
    std::vector<int> triangles;
    std::vector<std::vector<int>> partTriangles;  // per part, its triangles as written

    // Returns the new part's index, which grow also uses as the x coordinate of that part's
    // vertices.
    int addPart() { partTriangles.emplace_back(); return static_cast<int>(partTriangles.size()) - 1; }
    // Adds a triangle to part p: the centre, the previous rim vertex and a new one.
    void grow(int p)
    {
        std::vector<int>& t = partTriangles[size_t(p)];
        // base is the index the next vertex added will get.
        const int base = static_cast<int>(positions.size() / 3);
        // A part's first triangle adds three fresh vertices at z = 0. Each later triangle adds one
        // rim vertex at z = 1 and reuses the centre t[0] and the last vertex written, so
        // consecutive triangles share an edge and the part stays connected. A part of n triangles
        // therefore has n + 2 vertices.
        if (t.empty()) {
            for (int k = 0; k < 3; ++k) positions.insert(positions.end(), {float(p), float(k), 0});
            t = {base, base + 1, base + 2};
        } else {
            // y = t.size() keeps rim vertices apart. For example, the second triangle's new vertex
            // gets y = 3 and the third's gets y = 6.
            positions.insert(positions.end(), {float(p), float(t.size()), 1});
            t.insert(t.end(), {t[0], t[t.size() - 1], base});
        }
        // The new triangle is the last three entries of t. Appending it to the shared list means
        // interleaved grow calls interleave the parts' triangles.
        triangles.insert(triangles.end(), t.end() - 3, t.end());
    }
};

varRef treeOf(const Soup& s)
{
    varRef root;
    root.create(tNameSpace);
    root.add("meshes", cNameSpaceArray());
    root["meshes"].rNsa().push_back(makeMeshRecord(s.positions, s.triangles));
    return root;
}

// Returns the captured stdout. Callers that only need silence discard it.
std::string quiet(void (*f)(varRef&), varRef& root)
{
    testing::internal::CaptureStdout();
    f(root);
    return testing::internal::GetCapturedStdout();
}

TEST(SplitRecreate, LargestPartTakesRecordZeroAndFlecksGo)
{
    Soup s;
    // The parts get 50, 30 and 2 triangles, that is 52, 32 and 4 vertices. The fleck is too small
    // to keep.
    const int big = s.addPart(), fleck = s.addPart(), mid = s.addPart();
    for (int i = 0; i < 50; ++i) {
        s.grow(big);
        if (i < 30) s.grow(mid);
        if (i < 2) s.grow(fleck);
    }
    varRef root = treeOf(s);
    const std::vector<float> positions = arrayValues<float>(root["meshes"][0]["vert"]);
    const std::string out = quiet(xr_split_objects_recreate, root);
    cNameSpaceArray& meshes = root["meshes"].rNsa();
    ASSERT_EQ(meshes.size(), 2);
    EXPECT_EQ(arrayValues<int>(meshes[0]["verti"]), s.partTriangles[size_t(big)]);
    EXPECT_EQ(arrayValues<float>(meshes[0]["vert"]), positions);
    EXPECT_EQ(arrayValues<int>(meshes[1]["verti"]), s.partTriangles[size_t(mid)]);
    // The second record carries only its verti key.
    EXPECT_EQ(meshes[1].rNs().size(), 1u);
    // withoutTimes strips the timings. The traced counts show that three sets were found and two
    // records remain.
    EXPECT_EQ(withoutTimes(out), "index count time ms\n"
                                 "              3 rSize\n"
                                 "split time ms\n"
                                 "recreate time ms\n"
                                 "              2 root[\"meshes\"].rNsa().size()\n"
                                 "xr_split_objects time ms\n");
}

TEST(SplitRecreate, EqualPartsComeInDescendingRootId)
{
    Soup s;
    const int first = s.addPart(), second = s.addPart();
    // Both parts reach five triangles. second's set is opened after first's, so it has the larger
    // root id and takes record 0.
    for (int i = 0; i < 5; ++i) s.grow(first), s.grow(second);
    varRef root = treeOf(s);
    quiet(xr_split_objects_recreate, root);
    EXPECT_EQ(arrayValues<int>(root["meshes"][0]["verti"]), s.partTriangles[size_t(second)]);
    EXPECT_EQ(arrayValues<int>(root["meshes"][1]["verti"]), s.partTriangles[size_t(first)]);
}

TEST(SplitRecreate, ATriangleJoiningTwoPartsMergesThem)
{
    Soup s;
    const int a = s.addPart(), b = s.addPart();
    for (int i = 0; i < 4; ++i) s.grow(a), s.grow(b);
    // The bridge uses a's centre and b's first two vertices. Its triangle therefore touches both
    // sets and unites them into one record holding every triangle in list order.
    const int bridge[3] = {s.partTriangles[0][0], s.partTriangles[1][0], s.partTriangles[1][1]};
    s.triangles.insert(s.triangles.end(), bridge, bridge + 3);
    varRef root = treeOf(s);
    quiet(xr_split_objects_recreate, root);
    ASSERT_EQ(root["meshes"].rNsa().size(), 1);
    EXPECT_EQ(arrayValues<int>(root["meshes"][0]["verti"]), s.triangles);
}

TEST(SplitRecreate, AtMostTwoThousandRecords)
{
    Soup s;
    // There are 2100 parts of four triangles each, enough to be kept, which is more than the 2000
    // records allowed.
    for (int p = 0; p < 2100; ++p) s.addPart();
    for (int i = 0; i < 4; ++i)
        for (int p = 0; p < 2100; ++p) s.grow(p);
    varRef root = treeOf(s);
    varRef extra;
    extra.create(tNameSpace);
    root["meshes"].rNsa().push_back(extra);  // an earlier record stays where it is
    quiet(xr_split_objects_recreate, root);
    cNameSpaceArray& meshes = root["meshes"].rNsa();
    // Record 0 is replaced by the first part while the extra record stays at index 1, so the new
    // parts fill index 0 and then indices 2 upward until 2000 records exist.
    ASSERT_EQ(meshes.size(), 2000);
    // All parts tie at four triangles, so they come in descending root id. Part 2099 comes first,
    // then 2098, down to part 2099 - 1998 = 101 at index 1999.
    EXPECT_EQ(arrayValues<int>(meshes[0]["verti"]), s.partTriangles[2099]);
    EXPECT_EQ(meshes[1].rNs().size(), 0u);
    EXPECT_EQ(arrayValues<int>(meshes[2]["verti"]), s.partTriangles[2098]);
    EXPECT_EQ(arrayValues<int>(meshes[1999]["verti"]), s.partTriangles[2099 - 1998]);
}

TEST(SplitRecreate, OnlySmallPartsLeaveRecordZeroAsItWas)
{
    Soup s;
    const int a = s.addPart(), b = s.addPart();
    for (int i = 0; i < 3; ++i) s.grow(a), s.grow(b);
    varRef root = treeOf(s);
    quiet(xr_split_objects_recreate, root);
    ASSERT_EQ(root["meshes"].rNsa().size(), 1);
    // With only three triangles each, neither part is kept, and record 0 stays exactly as written.
    EXPECT_EQ(arrayValues<int>(root["meshes"][0]["verti"]), s.triangles);
}

TEST(SplitRecreate, IndexOutsideTheVerticesIsRefused)
{
    varRef root = treeOf(Soup());
    // Index 7 points past the three vertices.
    root["meshes"][0] = makeMeshRecord({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 7});
    testing::internal::CaptureStdout();
    EXPECT_THROW(xr_split_objects_recreate(root), const char*);
    testing::internal::GetCapturedStdout();
}

TEST(SplitCompact, PartsGetTheirOwnVerticesInOldOrder)
{
    Soup s;
    const int a = s.addPart(), b = s.addPart(), fleck = s.addPart();
    for (int i = 0; i < 4; ++i) s.grow(a), s.grow(b);
    s.grow(fleck);  // 3 vertices: dropped
    // b ends with 7 triangles and 9 vertices, a with 4 triangles and 6 vertices.
    for (int i = 0; i < 3; ++i) s.grow(b);
    varRef root = treeOf(s);
    const std::string out = quiet(xr_split_objects, root);
    cNameSpaceArray& meshes = root["meshes"].rNsa();
    ASSERT_EQ(meshes.size(), 2);
    // b has more vertices and comes first; its vertices keep their relative order.
    for (int r = 0; r < 2; ++r) {
        const std::vector<int>& original = s.partTriangles[size_t(r == 0 ? b : a)];
        // The part's old indices, sorted and deduplicated, give its new vertex order, and
        // lower_bound maps each old index to its rank. For example, a uses 0, 1, 2, 6, 8 and 10,
        // so old index 6 becomes 3.
        std::vector<int> used(original);
        std::sort(used.begin(), used.end());
        used.erase(std::unique(used.begin(), used.end()), used.end());
        std::vector<float> expectedPositions;
        for (int v : used) expectedPositions.insert(expectedPositions.end(), &s.positions[3 * size_t(v)], &s.positions[3 * size_t(v)] + 3);
        std::vector<int> expectedTriangles;
        for (int v : original) expectedTriangles.push_back(int(std::lower_bound(used.begin(), used.end(), v) - used.begin()));
        EXPECT_EQ(arrayValues<float>(meshes[r]["vert"]), expectedPositions);
        EXPECT_EQ(arrayValues<int>(meshes[r]["verti"]), expectedTriangles);
    }
    // The compacting splitter's trace must carry the ciMamnager.size() counter line.
    EXPECT_NE(out.find(" ciMamnager.size()\n"), std::string::npos);
}

TEST(SplitCompact, RecordZeroGoesEvenWhenNoPartIsKept)
{
    Soup s;
    // A single triangle has only three vertices, too few to keep.
    s.grow(s.addPart());  // one triangle: 3 vertices
    varRef root = treeOf(s);
    varRef later;
    later.create(tNameSpace);
    later.add("name", "later");
    root["meshes"].rNsa().push_back(later);
    quiet(xr_split_objects, root);
    // Record 0 is removed even though no part replaces it, so the later record moves to index 0.
    ASSERT_EQ(root["meshes"].rNsa().size(), 1);
    EXPECT_EQ(root["meshes"][0]["name"].rString(), "later");
}

TEST(SplitCompact, EqualPartsComeInDescendingRootId)
{
    Soup s;
    const int first = s.addPart(), second = s.addPart();
    for (int i = 0; i < 3; ++i) s.grow(first), s.grow(second);
    varRef root = treeOf(s);
    quiet(xr_split_objects, root);
    ASSERT_EQ(root["meshes"].rNsa().size(), 2);
    // Both have 5 vertices; the second part's first vertex has x = 1.
    EXPECT_EQ(arrayValues<float>(root["meshes"][0]["vert"])[0], float(second));
    EXPECT_EQ(arrayValues<float>(root["meshes"][1]["vert"])[0], float(first));
}

}  // namespace
