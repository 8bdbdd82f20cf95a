// Mesh records from files can carry arrays of any type and shape: the tools
// refuse a "vert" or "verti" that does not hold three values per row instead of
// reading past it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mesh_box.h"
#include "mesh_prepare.h"
#include "mesh_split.h"
#include "meshtools_fixtures.h"
#include "vertex_weld.h"

namespace {

constexpr int kRows = 40;

struct Malformed {
    const char* name;
    const char* key;  // the array replaced
    int elemType;
    int width;
};

void PrintTo(const Malformed& m, std::ostream* os) { *os << m.name; }

// kRows vertices and kRows triangles using all of them; then one array swapped
// for one of kRows rows of the given type and width.
varRef malformedTree(const Malformed& m)
{
    std::vector<float> positions;
    std::vector<int> triangles;
    for (int i = 0; i < kRows; ++i) {
        positions.insert(positions.end(), {float(i), float(i % 3), float(i % 5)});
        triangles.insert(triangles.end(), {i, (i + 1) % kRows, (i + 2) % kRows});
    }
    varRef record = makeMeshRecord(positions, triangles);
    record.remove(m.key);
    record.add(m.key, cArray());
    record[m.key].rCa().create(m.elemType, m.width, kRows, 1);
    varRef root;
    root.create(tNameSpace);
    root.add("meshes", cNameSpaceArray());
    root["meshes"].rNsa().push_back(record);
    return root;
}

class MalformedArrays : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedArrays, AreRefusedByEveryTool)
{
    const std::vector<std::pair<const char*, std::function<void(varRef&)>>> tools = {
        {"prepare", [](varRef& root) {
             float center[3], size[3];
             prepareMeshTree(root, center, size, false, false, true);
         }},
        {"box", [](varRef& root) { xr_objects_info(root); }},
        {"split", [](varRef& root) { xr_split_objects_recreate(root); }},
        {"compacting split", [](varRef& root) { xr_split_objects(root); }},
        {"weld", [](varRef& root) { remove_duplicated_vert(root["meshes"][0].rNs()); }},
    };
    for (const auto& [name, run] : tools) {
        varRef root = malformedTree(GetParam());
        const int triangles = root["meshes"][0]["verti"].rCa().height;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_THROW(run(root), const char*) << name;
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(root["meshes"].rNsa().size(), 1) << name;
        EXPECT_EQ(root["meshes"][0]["verti"].rCa().height, triangles) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Records, MalformedArrays,
                         ::testing::Values(Malformed{"narrow_vert", "vert", tFloat, 1},
                                           Malformed{"int_vert", "vert", tInt, 1},
                                           Malformed{"byte_vert", "vert", tUchar, 3},
                                           Malformed{"narrow_verti", "verti", tInt, 1},
                                           Malformed{"float_verti", "verti", tFloat, 3},
                                           Malformed{"short_verti", "verti", tShort, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
