/*
 * Checks how sMesh builds from a mesh record and stores back, with no reduction pass: rows that
 * repeat a vertex are dropped, vertices no triangle uses go, and the others keep their order under
 * new indices. The printed trace is compared line by line. Construction empties the record's
 * value, as every handle sharing it sees, and store leaves the handle holding a new record.
 * Malformed records make the constructor throw a C string before the record loses any key.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "decimate_fixtures.h"

namespace {

// Reduce step that collapses nothing, so only build and store run.
int noPass(sMesh&) { return 0; }

TEST(sMeshBuild, DegenerateRowsAndTheirOnlyVertexGo)
{
    // Row 0 repeats vertex 0, row 2 vertex 3; vertex 0 is then used by no triangle.
    const Decimated d = decimate(makeMeshRecord({9, 9, 9, 0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 1, 2, 3, 3, 1, 3}),
                                 noPass);
    EXPECT_EQ(d.vert(), (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
    // Rows (0,0,1) and (3,1,3) are degenerate; the row left, (1,2,3), is renumbered to (0,1,2)
    // once vertex 0 is gone.
    EXPECT_EQ(d.verti(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(d.out,
              "     enter mesh \"enter mesh\"\n"
              "              2 DegenerateTris\n"
              "              3 vertices.size()\n"
              "              1 triangles.size()\n"
              "            OK? \"OK?\"\n"
              "            OK! \"OK!\"\n"
              "        ~sMesh  \"~sMesh \"\n");
}

TEST(sMeshBuild, UnreferencedVertexGoesAndTheOthersAreRenumbered)
{
    const Decimated d =
        decimate(makeMeshRecord({5, 5, 5, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {1, 2, 4, 4, 3, 1}), noPass);
    EXPECT_EQ(d.vert(), (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}));
    // Vertex 0 is unused, so indices 1,2,4,4,3,1 each drop by one.
    EXPECT_EQ(d.verti(), (std::vector<int>{0, 1, 3, 3, 2, 0}));
    EXPECT_EQ(d.out.find("DegenerateTris"), std::string::npos);
}

TEST(sMeshBuild, EmptiesTheRecordAndStoreHandsOverANewOne)
{
    varRef record = makeMeshRecord({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
    record.add("norm", cArray(tFloat, 3, 3, 1));
    record.add("disablePaint", 0);
    // A copied handle that shares the record's value, to see what construction and store do to
    // that value.
    const varRef sharer = record;
    testing::internal::CaptureStdout();
    {
        sMesh mesh(record);
        EXPECT_EQ(record.rNs().size(), 0u);
        EXPECT_EQ(sharer.rNs().size(), 0u);
        // This key does not outlive store: afterwards the shared value has no keys again.
        sharer.rNs().add("late", 1, true);
        mesh.store(record);
    }
    testing::internal::GetCapturedStdout();
    // The old value lost its keys; the handle now holds a record of its own.
    EXPECT_EQ(sharer.rNs().size(), 0u);
    EXPECT_NE(record.value(), sharer.value());
    // Only vert and verti are stored; the norm and disablePaint keys are not carried over.
    EXPECT_EQ(record.rNs().size(), 2u);
    EXPECT_EQ(arrayValues<int>(record["verti"]), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(record["vert"].rCa().height, 3);
}

TEST(sMeshBuild, EmptyRecordStoresEmptyArrays)
{
    // One vertex and no triangles: the vertex is unreferenced, so both stored arrays have height
    // 0.
    const Decimated d = decimate(makeMeshRecord({1, 2, 3}, {}), [](sMesh& m) { return m.reduceByWeight(1); });
    EXPECT_EQ(d.collapsed, 0);
    EXPECT_EQ(d.record["vert"].rCa().height, 0);
    EXPECT_EQ(d.record["verti"].rCa().height, 0);
}

struct BadRecord {
    const char* name;
    varRef record;
    const char* error;
};

void PrintTo(const BadRecord& c, std::ostream* os) { *os << c.name; }

class sMeshBadRecord : public ::testing::TestWithParam<BadRecord> {};

TEST_P(sMeshBadRecord, ThrowsAndLeavesTheRecordAsItWas)
{
    varRef record = GetParam().record;
    // Counted before construction, so the last check shows the throw came before the record was
    // emptied.
    const size_t keys = record.rNs().size();
    const char* caught = nullptr;
    testing::internal::CaptureStdout();
    try {
        sMesh mesh(record);
    } catch (const char* text) {
        caught = text;
    }
    testing::internal::GetCapturedStdout();
    ASSERT_NE(caught, nullptr);
    EXPECT_STREQ(caught, GetParam().error);
    EXPECT_EQ(record.rNs().size(), keys);
}

varRef withoutKey(varRef r, const char* key)
{
    r.remove(key);
    return r;
}

varRef withIntVertices()
{
    varRef r = makeMeshRecord({}, {0, 1, 2});
    r.remove("vert");
    r.add("vert", cArray(tInt, 3, 3, 1));
    return r;
}

// Index 3 is past three vertices; -1 is below zero; float vertices are required, so an int array
// fails in getv.
INSTANTIATE_TEST_SUITE_P(
    Cases, sMeshBadRecord,
    ::testing::Values(
        BadRecord{"index_past_the_end", makeMeshRecord({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 3}),
                  "sMesh: index out of range"},
        BadRecord{"negative_index", makeMeshRecord({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2, -1, 0, 1}),
                  "sMesh: index out of range"},
        BadRecord{"no_triangles_key", withoutKey(makeMeshRecord({0, 0, 0}, {}), "verti"), "[verti] not found"},
        BadRecord{"no_vertex_key", withoutKey(makeMeshRecord({0, 0, 0}, {}), "vert"), "[vert] not found"},
        BadRecord{"vertices_of_ints", withIntVertices(), "varitype::getv() type error!"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
