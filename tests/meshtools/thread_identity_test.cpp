// The tools that run on several threads give, for every thread count, what the
// straightforward serial algorithms give: same records in the same order, same
// triangles, normals equal bit for bit.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "mesh_box.h"
#include "mesh_prepare.h"
#include "mesh_soup.h"
#include "mesh_split.h"
#include "meshfiles_fixtures.h"
#include "meshtools_fixtures.h"
#include "vertex_normals.h"
#include "vertex_weld.h"

namespace {

// Each count is checked against the same serial reference, with one thread as the simplest case.
const int kThreadCounts[] = {1, 2, 3, 8};

// Wraps a soup's positions and triangles in a tree holding a single record.
varRef soupTree(const MeshSoup& soup) { return meshTree({makeMeshRecord(soup.positions, soup.triangles)}); }

// The connected sets of the splitters' plain union-find, walking the triangles
// in order: per triangle its set's root id, and the set count.
struct SerialSets {
    // The root id of each triangle's set after all unions, taken per triangle.
    std::vector<int> rootOfTriangle;
    // Counts every set ever opened, including sets later merged into others.
    int setCount = 0;
};

// Sets are opened per triangle, not per vertex: setOf gives each vertex the set it first joined,
// and parent links sets. A triangle whose three vertices are new opens a set; otherwise its new
// vertices join the first seen set and the seen sets are united. For example, triangles {0,1,2},
// {3,4,5}, {2,3,6} open sets 0 and 1, the third unites them and gives vertex 6 set 0, so setCount
// is 2 and every triangle's root is 0.
SerialSets serialSets(const std::vector<int>& t, int vertexCount)
{
    std::vector<int> parent;
    std::vector<int> setOf(size_t(vertexCount), -1);
    auto root = [&parent](int s) {
        while (parent[size_t(s)] != s) s = parent[size_t(s)];
        return s;
    };
    auto unite = [&](int a, int b) {
        a = root(a);
        b = root(b);
        // The larger root is linked under the smaller, so a set's root is always its smallest id.
        // Equal roots are left as they are.
        if (a < b) parent[size_t(b)] = a;
        if (b < a) parent[size_t(a)] = b;
    };
    const size_t m = t.size() / 3;
    for (size_t i = 0; i < m; ++i) {
        // These point into setOf, so writing through them updates the vertices' entries. setOf is
        // never resized while they are held.
        int* s[3] = {&setOf[size_t(t[3 * i])], &setOf[size_t(t[3 * i + 1])], &setOf[size_t(t[3 * i + 2])]};
        std::vector<int> seen;
        // seen can repeat an id, and uniting an id with itself changes nothing.
        for (int k = 0; k < 3; ++k)
            if (*s[k] >= 0) seen.push_back(*s[k]);
        if (seen.empty()) {
            parent.push_back(int(parent.size()));
            *s[0] = *s[1] = *s[2] = int(parent.size()) - 1;
        } else if (seen.size() == 3) {
            unite(seen[0], seen[1]);
            unite(seen[1], seen[2]);
        } else {
            // With one or two seen ids, the new vertices adopt the first one.
            if (seen.size() == 2) unite(seen[0], seen[1]);
            for (int k = 0; k < 3; ++k)
                if (*s[k] < 0) *s[k] = seen[0];
        }
    }
    SerialSets sets;
    sets.setCount = int(parent.size());
    // The root is looked up only after all triangles are processed, because later unions can move
    // a set under a new root.
    for (size_t i = 0; i < m; ++i) sets.rootOfTriangle.push_back(root(setOf[size_t(t[3 * i])]));
    return sets;
}

// Root ids of the parts from the largest down, through a multimap filled in id order.
std::vector<int> partsInOrder(const std::map<int, int>& sizeOfRoot)
{
    // Sizes of three or less are dropped. A multimap keeps equal keys in insertion order and
    // sizeOfRoot is walked in ascending root id, so walking it backwards gives descending size
    // and, among ties, descending root id.
    std::multimap<int, int> bySize;
    for (const auto& [root, size] : sizeOfRoot)
        if (size > 3) bySize.insert({size, root});
    std::vector<int> order;
    for (auto it = bySize.rbegin(); it != bySize.rend(); ++it) order.push_back(it->second);
    return order;
}

// The records' triangles after the sharing split of record 0 (no other records).
std::vector<std::vector<int>> referenceSharingSplit(const MeshSoup& soup, int& setCount)
{
    const SerialSets sets = serialSets(soup.triangles, int(soup.positions.size() / 3));
    setCount = sets.setCount;
    std::map<int, std::vector<int>> partOf;
    std::map<int, int> sizeOf;
    for (size_t i = 0; i < sets.rootOfTriangle.size(); ++i) {
        // Each part keeps its triangles in list order, as the sharing split writes them.
        std::vector<int>& part = partOf[sets.rootOfTriangle[i]];
        part.insert(part.end(), &soup.triangles[3 * i], &soup.triangles[3 * i] + 3);
        // Part size here is a triangle count.
        ++sizeOf[sets.rootOfTriangle[i]];
    }
    std::vector<std::vector<int>> records;
    for (const int root : partsInOrder(sizeOf))
        if (records.size() < 2000) records.push_back(partOf[root]);
    return records;
}

int tracedValue(const std::string& out, const std::string& text)
{
    // The trace prints each value right-aligned in 15 characters, then a space and its label. The
    // 15 characters before the match are therefore parsed, and stoi skips the padding. A missing
    // label fails the expectation and yields -1.
    const size_t at = out.find(" " + text + "\n");
    EXPECT_NE(at, std::string::npos) << text;
    return at == std::string::npos ? -1 : std::stoi(out.substr(at - 15, 15));
}

const MeshSoup& soup()
{
    // Built once and shared by every test. Tests that change it take a copy first.
    static const MeshSoup s = makeMeshSoup(20240611u);
    return s;
}

TEST(ThreadIdentity, SharingSplitMatchesTheSerialUnionFind)
{
    int setCount = 0;
    const std::vector<std::vector<int>> expected = referenceSharingSplit(soup(), setCount);
    ASSERT_EQ(expected.size(), 2000u);  // the record limit is reached
    for (const int threads : kThreadCounts) {
        varRef root = soupTree(soup());
        testing::internal::CaptureStdout();
        xr_split_objects_recreate(root, threads);
        const std::string out = testing::internal::GetCapturedStdout();
        cNameSpaceArray& meshes = root["meshes"].rNsa();
        ASSERT_EQ(meshes.size(), 2000) << threads;
        for (int r = 0; r < meshes.size(); ++r)
            ASSERT_EQ(arrayValues<int>(meshes[r]["verti"]), expected[size_t(r)]) << threads << " record " << r;
        // Record 0's vertex array is left exactly as it was.
        EXPECT_EQ(arrayValues<float>(meshes[0]["vert"]), soup().positions);
        // rSize equals the number of sets the serial pass opened, merged ones included.
        EXPECT_EQ(tracedValue(out, "rSize"), setCount) << threads;
    }
}

TEST(ThreadIdentity, CompactingSplitMatchesTheSerialUnionFind)
{
    const MeshSoup& s = soup();
    const SerialSets sets = serialSets(s.triangles, int(s.positions.size() / 3));
    // Per root: its vertices in index order, its triangles in list order.
    std::map<int, std::map<int, int>> verticesOf;
    std::map<int, std::vector<int>> trianglesOf;
    for (size_t i = 0; i < sets.rootOfTriangle.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            verticesOf[sets.rootOfTriangle[i]][s.triangles[3 * i + size_t(k)]] = 0;
            trianglesOf[sets.rootOfTriangle[i]].push_back(s.triangles[3 * i + size_t(k)]);
        }
    std::map<int, int> vertexCountOf;
    // Numbering in ascending old index gives the compacted vertex order, and the last number gives
    // the part's vertex count.
    for (auto& [root, vertices] : verticesOf) {
        int next = 0;
        for (auto& v : vertices) v.second = next++;
        vertexCountOf[root] = next;
    }
    // Parts are ranked by vertex count here, whereas the sharing split ranks them by triangle
    // count.
    const std::vector<int> order = partsInOrder(vertexCountOf);
    for (const int threads : {1, 3, 8}) {
        varRef root = soupTree(s);
        testing::internal::CaptureStdout();
        xr_split_objects(root, threads);
        testing::internal::GetCapturedStdout();
        cNameSpaceArray& meshes = root["meshes"].rNsa();
        ASSERT_EQ(meshes.size(), int(order.size())) << threads;
        for (size_t r = 0; r < order.size(); ++r) {
            std::vector<float> positions;
            for (const auto& v : verticesOf[order[r]])
                positions.insert(positions.end(), &s.positions[3 * size_t(v.first)], &s.positions[3 * size_t(v.first)] + 3);
            std::vector<int> triangles;
            // Each old index in the part's triangles is replaced by its new compacted index.
            for (const int v : trianglesOf[order[r]]) triangles.push_back(verticesOf[order[r]][v]);
            ASSERT_EQ(arrayValues<float>(meshes[int(r)]["vert"]), positions) << threads << " record " << r;
            ASSERT_EQ(arrayValues<int>(meshes[int(r)]["verti"]), triangles) << threads << " record " << r;
        }
    }
}

TEST(ThreadIdentity, NormalsEqualTheSerialLoopsBitForBit)
{
    const MeshSoup& s = soup();
    const int n = int(s.positions.size() / 3);
    const int m = int(s.triangles.size() / 3);
    std::vector<float> expected(s.positions.size());
    // The serial reference: face normals are accumulated per vertex, then two neighbour-summing
    // passes follow. Float sums depend on the order of addition, so memcmp rather than a tolerance
    // checks that every thread count keeps that order.
    accumulateFaceNormals(s.positions.data(), n, s.triangles.data(), m, expected.data());
    sumTriangleNeighbours(n, s.triangles.data(), m, expected.data());
    sumTriangleNeighbours(n, s.triangles.data(), m, expected.data());
    for (const int threads : kThreadCounts) {
        const varRef record = makeMeshRecord(s.positions, s.triangles);
        computeMeshNormals(record, threads);
        const std::vector<float> normals = arrayValues<float>(record["norm"]);
        ASSERT_EQ(normals.size(), expected.size());
        EXPECT_EQ(std::memcmp(normals.data(), expected.data(), expected.size() * sizeof(float)), 0) << threads;
    }
}

TEST(ThreadIdentity, NormalsOfAMeshWithoutTrianglesAreZero)
{
    for (const int threads : kThreadCounts) {
        // Two vertices and no triangles. Every coordinate of the normals must be zero.
        const varRef record = makeMeshRecord({1, 2, 3, 4, 5, 6}, {});
        computeMeshNormals(record, threads);
        EXPECT_EQ(arrayValues<float>(record["norm"]), std::vector<float>(6, 0.0f)) << threads;
    }
}

TEST(ThreadIdentity, WeldMatchesTheOrderedMap)
{
    std::vector<float> positions = soup().positions;
    std::vector<int> triangles = soup().triangles;
    const size_t before = positions.size() / 3;
    // referenceWeld rewrites these copies in place to give the expected arrays.
    referenceWeld(positions, triangles);
    ASSERT_LT(positions.size() / 3, before);  // unused vertices went, some cells were shared
    for (const int threads : kThreadCounts) {
        varRef record = makeMeshRecord(soup().positions, soup().triangles);
        testing::internal::CaptureStdout();
        remove_duplicated_vert(record.rNs(), threads);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(arrayValues<float>(record["vert"]), positions) << threads;
        EXPECT_EQ(arrayValues<int>(record["verti"]), triangles) << threads;
        // The rmap.mapV.size() trace must equal the welded vertex count.
        EXPECT_EQ(tracedValue(out, "rmap.mapV.size()"), int(positions.size() / 3)) << threads;
    }
}

// Everything a prepared tree holds, as text and raw bytes.
std::string treeImage(const varRef& root, const float center[3], const float size[3])
{
    // Raw bytes of center and size, 12 bytes for three floats each, so that any bit difference
    // shows.
    std::string image(reinterpret_cast<const char*>(center), 12);
    image.append(reinterpret_cast<const char*>(size), 12);
    cNameSpaceArray& meshes = root["meshes"].rNsa();
    for (int r = 0; r < meshes.size(); ++r) {
        for (const auto& [key, entry] : meshes[r].rNs().entries()) {
            image += "|" + key + ":";
            if (entry.value.type() == tArray) {
                const cArray& a = entry.value.rCa();
                // Arrays contribute their row count and raw bytes. An array without data
                // contributes no bytes.
                image += std::to_string(a.height) + ":" + std::string(a.data ? a.data : "", size_t(a.byteSize()));
            } else if (entry.value.type() == tFloat) {
                const float v = entry.value.rFloat();
                image.append(reinterpret_cast<const char*>(&v), sizeof v);
            } else {
                // Entries that are neither arrays nor floats are written as their int value.
                image += std::to_string(entry.value.rInt());
            }
        }
        image += "\n";
    }
    return image;
}

TEST(ThreadIdentity, PreparedTreesAreTheSameForEveryThreadCount)
{
    std::string first, firstOut;
    for (const int threads : kThreadCounts) {
        varRef root = soupTree(soup());
        float center[3], size[3];
        testing::internal::CaptureStdout();
        // Scale and split are on and weld is off.
        prepareMeshTree(root, center, size, true, false, true, threads);
        // Timings are removed because they differ between runs.
        const std::string out = withoutTimes(testing::internal::GetCapturedStdout());
        const std::string image = treeImage(root, center, size);
        // The first count's image and trace become the reference for the others.
        if (threads == kThreadCounts[0]) {
            first = image;
            firstOut = out;
            continue;
        }
        EXPECT_TRUE(image == first) << threads;
        EXPECT_EQ(out, firstOut) << threads;
    }
}

TEST(ThreadIdentity, BoxesMatchTheSampledCorners)
{
    varRef root = soupTree(soup());
    testing::internal::CaptureStdout();
    // Split once with a single thread, then compute the boxes of the resulting records for each
    // thread count.
    xr_split_objects_recreate(root, 1);
    testing::internal::GetCapturedStdout();
    cNameSpaceArray& meshes = root["meshes"].rNsa();
    const float* p = soup().positions.data();
    std::vector<std::vector<float>> expected;
    for (int r = 0; r < meshes.size(); ++r) {
        const std::vector<int> t = arrayValues<int>(meshes[r]["verti"]);
        const size_t m = t.size() / 3;
        float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
        // A record of more than 999 triangles is sampled every 100th triangle, otherwise every
        // triangle is used. All three corners of each sampled triangle enter the box.
        for (size_t i = 0; i < m; i += (m > 999 ? 100 : 1))
            for (int k = 0; k < 3; ++k)
                for (int a = 0; a < 3; ++a) {
                    lo[a] = std::min(lo[a], p[3 * size_t(t[3 * i + size_t(k)]) + size_t(a)]);
                    hi[a] = std::max(hi[a], p[3 * size_t(t[3 * i + size_t(k)]) + size_t(a)]);
                }
        // The centre is the midpoint of lo and hi on each axis, and the size is the extent.
        expected.push_back({(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2, hi[0] - lo[0], hi[1] - lo[1],
                            hi[2] - lo[2]});
    }
    for (const int threads : kThreadCounts) {
        testing::internal::CaptureStdout();
        xr_objects_info(root, threads);
        testing::internal::GetCapturedStdout();
        for (int r = 0; r < meshes.size(); ++r) {
            const std::vector<float> box = {meshes[r]["centerX"].rFloat(), meshes[r]["centerY"].rFloat(),
                                            meshes[r]["centerZ"].rFloat(), meshes[r]["sizeX"].rFloat(),
                                            meshes[r]["sizeY"].rFloat(), meshes[r]["sizeZ"].rFloat()};
            // Boxes must match exactly, not within a tolerance.
            ASSERT_EQ(box, expected[size_t(r)]) << threads << " record " << r;
        }
    }
}

TEST(ThreadIdentity, AnIndexOutsideTheVerticesIsRefusedOnEveryThreadCount)
{
    MeshSoup bad = soup();
    // The middle entry is set to the vertex count, one past the last valid index.
    bad.triangles[bad.triangles.size() / 2] = int(bad.positions.size() / 3);
    for (const int threads : kThreadCounts) {
        varRef root = soupTree(bad);
        testing::internal::CaptureStdout();
        EXPECT_THROW(xr_split_objects_recreate(root, threads), const char*) << threads;
        EXPECT_THROW(computeMeshNormals(root["meshes"][0], threads), const char*) << threads;
        EXPECT_THROW(remove_duplicated_vert(root["meshes"][0].rNs(), threads), const char*) << threads;
        testing::internal::GetCapturedStdout();
        // After each refusal the indices are unchanged and no norm array exists, so a refused call
        // leaves the record as it was.
        EXPECT_EQ(arrayValues<int>(root["meshes"][0]["verti"]), bad.triangles) << threads;
        EXPECT_FALSE(root["meshes"][0].exists("norm")) << threads;
    }
}

}  // namespace
