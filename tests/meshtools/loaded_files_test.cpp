// Mesh files loaded and prepared as the viewer does without a volume: the
// loader, then preparation without scaling, welding or splitting.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bio.h"
#include "forked_run.h"
#include "sanitized_build.h"
#include "mesh_load.h"
#include "mesh_prepare.h"
#include "meshfiles_3ds_builder.h"
#include "meshfiles_fixtures.h"
#include "output_bounds.h"
#include "quiet_streams.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:lib3ds\n"; }

namespace {
// A safety net, not a check: a child still loading after this is stopped
// (and fails as not ended). Over ten times the slowest load measured: the
// 100,000-object 3DS row, about 3 s alone and 28.5 s among the whole suite's
// tests.
constexpr double kStuckSeconds = 300;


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

namespace {

std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// `count` 3DS objects named by their number, one point each.
std::string numberedObjects(int count)
{
    std::vector<build3ds::Object> objects;
    for (int i = 0; i < count; ++i) objects.push_back({std::to_string(i), {float(i), 0, 0}, {}, {}});
    return build3ds::file(objects);
}

// Namespaces nested `levels` deep around `entries` ints.
std::string deepTreeFile(int levels, int entries)
{
    varRef tree;
    tree.create(tNameSpace);
    for (int i = 0; i < entries; ++i) tree.add(("k" + std::to_string(i)).c_str(), i);
    for (int i = 1; i < levels; ++i) {
        varRef outer;
        outer.create(tNameSpace);
        outer.add("n", tree.rNs());
        tree = outer;
    }
    return valueTreeFile(tree);
}

struct BoundedLoad {
    bool ended = false;  // within the time and memory, by returning
    long grownKb = 0;    // peak memory beyond this process's
    int meshes = -1;     // -1: the loader found no mesh tree
    bool inOrder = false;
    uint64_t out = 0, err = 0;
    std::string errText;
};

// The load and preparation in a child stopped at kStuckSeconds or 600 MB
// more than this process holds (more of both in a sanitizer build), with
// standard output counted and standard error kept.
BoundedLoad loadBounded(const std::string& bytes, const std::vector<std::string>& names)
{
    TempDir dir;
    writeFile(dir / "mesh", bytes);
    const long before = residentKb(getpid());
    const ForkedRun run = runForkedAll({[&] {
                                           QuietStreams counted;
                                           std::string err;
                                           int meshes = -1;
                                           bool inOrder = true;
                                           {
                                               CapturedStream errText(std::cerr);
                                               varRef root;
                                               try {
                                                   loadMeshFile(root, (dir / "mesh").c_str());
                                                   meshes = root["meshes"].rNsa().size();
                                                   for (size_t i = 0; i < names.size(); ++i)
                                                       inOrder = inOrder && int(i) < meshes &&
                                                                 root["meshes"][int(i)]["name"].rString() == names[i];
                                                   float center[3], size[3];
                                                   prepareMeshTree(root, center, size, false, false, false);
                                               } catch (const char*) {
                                               }
                                               err = errText.text();
                                           }
                                           std::ostringstream report;
                                           report << meshes << " " << inOrder << " " << counted.outBytes() << " "
                                                  << err.size() << "\n"
                                                  << err;
                                           return report.str();
                                       }},
                                       ForkLimits{kStuckSeconds * kSanitizedSlowdown, before + kSanitizedGrowth * 600 * 1024, 0})
                              .front();
    BoundedLoad load;
    load.ended = run.ended;
    load.grownKb = run.peakKb - before;
    std::istringstream report(run.report);
    report >> load.meshes >> load.inOrder >> load.out >> load.err;
    report.ignore(1);
    std::getline(report, load.errText, '\0');
    return load;
}

std::vector<std::string> numbers(int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(std::to_string(i));
    return names;
}

}  // namespace

// Files that declare or nest far more than they hold, beside legal ones: each
// loads within 600 MB, with standard output within 64 times the file and 1 MB
// and standard error within 1 MB, or is refused with one message.
TEST(LoadedFiles, CostWhatTheyHold)
{
    if (kThreadSanitizedBuild) GTEST_SKIP() << "time and memory bounds do not hold under ThreadSanitizer";
    const char* const k3dsFailed = "Error: ***ERROR***\nLoading file failed: \n\n";
    const std::string dropped = "dropped block data that does not match its counts\n";
    const std::string oneMesh = "xof 0302txt 0064\nMesh tri {\n3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n3;0,1,2;;\n}\n";
    struct Row {
        const char* name;
        std::string bytes;
        int meshes;                      // -1: no mesh tree
        std::vector<std::string> names;  // the first meshes' names, in file order
        std::string err;                 // standard error as a whole
    };
    const Row rows[] = {
        {"100,000 3DS objects", numberedObjects(100000), 100000, numbers(100000), ""},
        {"three 3DS objects", build3ds::file({{"c", {0, 0, 0}, {}, {}}, {"a", {}, {}, {}}, {"b", {}, {}, {}}}), 3,
         {"c", "a", "b"}, ""},
        {"DirectX: 40,000 braces, then 40,000 names", repeated("{", 40000) + repeated("a\n", 40000), -1, {},
         std::string(k3dsFailed) + " error=!!!blocks nested too deeply\n"},
        {"DirectX: 1,999 nested frames", repeated("Frame a{\n", 1999), -1, {},
         std::string(k3dsFailed) + " error=!!!too many nested frames\n"},
        {"DirectX: 3,000 nested templates", repeated("template T {\n", 3000), -1, {},
         std::string(k3dsFailed) + " error=!!!blocks nested too deeply\n"},
        {"DirectX: 200,000 empty mesh blocks", repeated("Mesh;", 200000), 200000, {},
         std::string(k3dsFailed) + dropped + dropped.substr(0, dropped.size() - 1) + ": 199999 blocks in all\n" +
             " error=!!!End of file\n"},
        {"DirectX: one mesh", oneMesh, 1, {"tri"}, std::string(k3dsFailed) + " error=!!!End of file\n"},
        // Each frame widens every listed line of the meshes within it.
        {"DirectX: 20,000 empty meshes in 14 nested frames",
         "xof 0302txt 0064\n" + repeated("Frame a{\n", 14) + repeated("Mesh{0;0;}\n", 20000) + repeated("}\n", 14), -1,
         {}, std::string(k3dsFailed) + " error=!!!End of file\nError: tree listing too long for the file\n"},
        {"DirectX: 20,000 empty meshes in 9 nested frames",
         "xof 0302txt 0064\n" + repeated("Frame a{\n", 9) + repeated("Mesh{0;0;}\n", 20000) + repeated("}\n", 9),
         20000, {"_EmptyName"}, std::string(k3dsFailed) + " error=!!!End of file\n"},
        // Refused by the value-tree reader, then tried by the others.
        {"value tree: 250 levels around 60,000 entries", deepTreeFile(250, 60000), -1, {},
         std::string(k3dsFailed) + " error=!!!End of file\n"},
        {"value tree: a mesh tree", valueTreeFile(meshTree({meshRecord({0, 0, 0}, {0, 0, 0})})), 1, {}, ""},
    };
    for (const Row& row : rows) {
        const BoundedLoad load = loadBounded(row.bytes, row.names);
        ASSERT_TRUE(load.ended) << row.name;
        if (!kSanitizedBuild) {
            EXPECT_LT(load.grownKb, 600 * 1024) << row.name;
        }
        EXPECT_EQ(load.meshes, row.meshes) << row.name;
        EXPECT_TRUE(load.inOrder) << row.name;
        EXPECT_LE(load.out, stdoutBound(row.bytes.size())) << row.name;
        EXPECT_LE(load.err, kStderrBound) << row.name;
        EXPECT_EQ(load.errText, row.err) << row.name;
    }
}

