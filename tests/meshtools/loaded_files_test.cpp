// Mesh files loaded and prepared as the viewer does without a volume: the
// loader, then preparation without scaling, welding or splitting.
#include <gtest/gtest.h>

#include <string>

#include "bio.h"
#include "mesh_load.h"
#include "mesh_prepare.h"
#include "meshfiles_3ds_builder.h"
#include "meshfiles_fixtures.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:lib3ds\n"; }

namespace {

struct File {
    const char* name;
    std::string bytes;
};

// Loads and prepares the file; the tree's meshes after preparation.
varRef loadAndPrepare(const File& file)
{
    TempDir dir;
    writeFile(dir / "mesh", file.bytes);
    CapturedStream out(std::cout);
    CapturedStream err(std::cerr);
    varRef root;
    loadMeshFile(root, (dir / "mesh").c_str());
    float center[3], size[3];
    prepareMeshTree(root, center, size, false, false, false);
    return root;
}

std::string valueTreeFile(const varRef& tree)
{
    TempDir dir;
    {
        BIOfs io((dir / "tree").c_str(), true);
        tree.write(io);
    }
    return readFile(dir / "tree");
}

}  // namespace

TEST(LoadedFiles, MeshesWithoutPointsPrepare)
{
    const File files[] = {
        {"3DS object without points", build3ds::file({build3ds::Object{"none", {}, {}, {}}})},
        {"DirectX mesh without points", "xof 0302txt 0064\nMesh m { 0; 0; }\n"},
        {"value-tree file", valueTreeFile(meshTree({meshRecord({}, {})}))},
    };
    for (const File& f : files) {
        const varRef root = loadAndPrepare(f);
        ASSERT_EQ(root["meshes"].rNsa().size(), 1) << f.name;
        const varRef mesh = root["meshes"][0];
        EXPECT_EQ(mesh["vert"].rCa().height, 0) << f.name;
        EXPECT_EQ(mesh["norm"].rCa().height, 0) << f.name;
        EXPECT_EQ(mesh["verti"].rCa().height, 0) << f.name;
        EXPECT_EQ(mesh["maxSize"].rFloat(), 2e30f) << f.name;
        EXPECT_EQ(mesh["disablePaint"].rInt(), 0) << f.name;
    }
}

TEST(LoadedFiles, AnEmptyMeshBesideAFullOneLeavesItsNormals)
{
    const std::string text =
        "xof 0302txt 0064\nMesh empty { 0; 0; }\n"
        "Mesh tri {\n3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n3;0,1,2;;\n}\n";
    const varRef root = loadAndPrepare({"two meshes", text});
    ASSERT_EQ(root["meshes"].rNsa().size(), 2);
    EXPECT_EQ(root["meshes"][0]["norm"].rCa().height, 0);
    const varRef tri = root["meshes"][1];
    ASSERT_EQ(tri["norm"].rCa().height, 3);
    // One face normal along +z, smoothed twice: every corner points along +z.
    for (int k = 0; k < 3; ++k) {
        const float* n = tri["norm"].rCa().ptr<float>() + 3 * k;
        EXPECT_EQ(n[0], 0.0f);
        EXPECT_EQ(n[1], 0.0f);
        EXPECT_GT(n[2], 0.0f);
    }
}
