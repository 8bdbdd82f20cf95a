// Mesh file loading: the three attempts in order, their messages and the
// descent into frames.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "bio.h"
#include "forked_run.h"
#include "large_mesh_files.h"
#include "mesh_load.h"
#include "mesh_prepare.h"
#include "mesh_writers.h"
#include "meshfiles_3ds_builder.h"
#include "meshfiles_fixtures.h"
#include "quiet_streams.h"
#include "sanitized_build.h"

// LeakSanitizer reads this hook for its suppression list, so leak reports whose stack passes
// through lib3ds are dropped. This matters because every load here is first offered to the 3DS
// reader.
extern "C" const char* __lsan_default_suppressions() { return "leak:lib3ds\n"; }

namespace {

// Holds what one call leaves behind: the filled tree, the text written to std::cerr during the
// call, and the text of a thrown const char*, which stays empty when nothing was thrown.
struct Load {
    varRef root;
    std::string err;
    std::string thrown;
};

// Both standard streams are captured for the whole call so the messages of the attempts stay out
// of the test output, but only std::cerr is kept. Only const char* exceptions are caught; any
// other type leaves the test.
Load load(const std::string& path)
{
    Load l;
    CapturedStream out(std::cout);
    CapturedStream err(std::cerr);
    try {
        loadMeshFile(l.root, path.c_str());
    } catch (const char* m) {
        l.thrown = m;
    }
    // Read while the capture is still alive; the CapturedStream objects end only when the function
    // returns.
    l.err = err.text();
    return l;
}

// Expected std::cerr text when the 3DS attempt gives up on a file: nothing follows the colon, and
// a blank line ends it.
const char* const k3dsFailed = "Error: ***ERROR***\nLoading file failed: \n\n";
// The line the DirectX attempt writes on reaching the end of its input; the tests below expect it
// right after k3dsFailed for files that are not 3DS.
const char* const kXEnd = " error=!!!End of file\n";

// Builds DirectX text with `levels` nested Frame blocks, f1 outermost, around one mesh of one
// vertex and one face of three zero indices. For 2 levels the mesh sits inside "Frame f1 {" and
// "Frame f2 {" and is followed by two closing lines; for 0 it stands alone.
std::string nestedFrames(int levels)
{
    std::string text;
    for (int i = 0; i < levels; ++i) text += "Frame f" + std::to_string(i + 1) + " {\n";
    text += "Mesh m {\n1;\n0;0;0;;\n1;\n3;0,0,0;;\n}\n";
    for (int i = 0; i < levels; ++i) text += "}\n";
    return text;
}

// The same nesting as a value-tree file: each frame the only element of its
// parent's "frames".
void writeNestedFramesTree(const std::string& path, int levels)
{
    varRef tree = meshTree({meshRecord({0, 0, 0}, {0, 0, 0})});
    // Works from the inside out: each pass names the current top (first the mesh tree, as
    // f<levels>) and then wraps it as the only element of a new namespace. The last wrapper,
    // written as the root, gets no name, so for 2 levels the chain is unnamed root, then f1, then
    // the mesh tree f2.
    for (int i = levels; i > 0; --i) {
        tree.add("name", "f" + std::to_string(i));
        varRef parent;
        parent.create(tNameSpace);
        parent.add("frames", cNameSpaceArray());
        parent["frames"].rNsa().push_back(tree);
        tree = parent;
    }
    BIOfs io(path.c_str(), true);
    tree.write(io);
}

}  // namespace

TEST(LoadMeshFile, ValueTreeFileLoadsSilently)
{
    TempDir dir;
    varRef tree = meshTree({meshRecord({1, 2, 3}, {0, 0, 0})});
    tree.add("name", "saved");
    {
        // io is scoped to this block so it is destroyed before load opens the same file.
        BIOfs io((dir / "m.vt").c_str(), true);
        tree.write(io);
    }
    const Load l = load((dir / "m.vt"));
    // A value-tree file is taken without the 3DS or DirectX attempts writing anything to
    // std::cerr.
    EXPECT_EQ(l.err, "");
    EXPECT_EQ(l.thrown, "");
    EXPECT_EQ(l.root["name"].rString(), "saved");
    EXPECT_EQ(arrayValues<float>(l.root["meshes"][0], "vert"), (std::vector<float>{1, 2, 3}));
}

TEST(LoadMeshFile, ThreeDsFileLoadsWithoutMessages)
{
    TempDir dir;
    // One object named box with three points and one face; it is read as 3DS, so std::cerr stays
    // empty.
    writeFile((dir / "m.3ds"), build3ds::file({{"box", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, {}}}));
    const Load l = load((dir / "m.3ds"));
    EXPECT_EQ(l.err, "");
    EXPECT_EQ(l.root["meshes"][0]["name"].rString(), "box");
}

TEST(LoadMeshFile, DirectXFileAfterTheFailed3dsAttempt)
{
    TempDir dir;
    varRef tree = meshTree({meshRecord({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2})});
    writeX(tree, (dir / "m.x"));
    const Load l = load((dir / "m.x"));
    // The DirectX file first fails as 3DS, and that message comes before the DirectX end-of-file
    // line; neither attempt throws.
    EXPECT_EQ(l.err, std::string(k3dsFailed) + kXEnd);
    EXPECT_EQ(l.thrown, "");
    EXPECT_EQ(l.root["name"].rString(), "Patient123");
    EXPECT_EQ(arrayValues<int>(l.root["meshes"][0], "verti"), (std::vector<int>{0, 1, 2}));
}

TEST(LoadMeshFile, DescendsIntoFirstFrames)
{
    struct Case {
        int levels;
        std::string rootName;
        bool hasMeshes;
    };
    // The descent checks ten times; a mesh deeper than that is not reached.
    const Case cases[] = {{0, "ROOT", true}, {2, "f2", true}, {10, "f10", true}, {11, "f10", false}};
    TempDir dir;
    // The same path is rewritten for each case. With 0 levels the root keeps the name "ROOT". With
    // 11 the descent stops at f10, which has no meshes, yet nothing is thrown.
    for (const Case& c : cases) {
        writeFile((dir / "n.x"), nestedFrames(c.levels));
        const Load l = load((dir / "n.x"));
        EXPECT_EQ(l.thrown, "") << c.levels;
        EXPECT_EQ(l.root["name"].rString(), c.rootName) << c.levels;
        EXPECT_EQ(l.root.exists("meshes"), c.hasMeshes) << c.levels;
    }
    // A value-tree file nests as deep as the descent reaches (24 blocks
    // around the deepest array) within the block reader's bound.
    for (const int levels : {2, 10}) {
        writeNestedFramesTree(dir / "n.vt", levels);
        const Load l = load((dir / "n.vt"));
        EXPECT_EQ(l.err, "") << levels;
        // The root ends as the innermost namespace, f<levels>, which is the mesh tree itself.
        EXPECT_EQ(l.root["name"].rString(), "f" + std::to_string(levels));
        EXPECT_TRUE(l.root.exists("meshes")) << levels;
    }
}

TEST(LoadMeshFile, PathsWithoutMeshesThrow)
{
    TempDir dir;
    writeFile((dir / "empty.3ds"), build3ds::file({}));
    writeFile((dir / "text.txt"), "hello world\n");
    writeFile((dir / "frame.x"), "Frame only { }\n");
    struct Case {
        const char* name;
        std::string path;
        std::string err;
    };
    // Every path passes through all the attempts and ends in the same throw. An empty 3DS file
    // reads without messages, and a missing file gets the 3DS missing-file text in place of the
    // loading failure.
    const Case cases[] = {
        {"3DS without meshes", (dir / "empty.3ds"), ""},
        {"directory", (dir / ""), std::string(k3dsFailed) + kXEnd},
        {"plain text", (dir / "text.txt"), std::string(k3dsFailed) + kXEnd},
        {"frame without meshes", (dir / "frame.x"), std::string(k3dsFailed) + kXEnd},
        {"missing file", (dir / "none"), "Error: ***ERROR***\nFile don't exist: \n\n" + std::string(kXEnd)},
    };
    for (const Case& c : cases) {
        const Load l = load(c.path);
        EXPECT_EQ(l.thrown, "[frames] not found") << c.name;
        EXPECT_EQ(l.err, c.err) << c.name;
        // Even after the throw the caller's tree is set.
        EXPECT_TRUE(l.root.isSet()) << c.name;
    }
}

// Files of many faces or many meshes, each beside a small file of its kind,
// loaded and prepared in a child: the meshes come in file order, and what the
// child holds on top of what it started with stays within 48 bytes per face
// (77 when lib3ds read the file whole) and 2,200 bytes per mesh record (about
// 2,000 of them the record's value tree).
TEST(LoadMeshFile, LargeFilesLoadInFileOrderWithinTheirMemory)
{
    using namespace largefx;
    TempDir dir;
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> names;  // first ones, and the last
        int meshes;
        long boundKb;  // above the child's start
    };
    // boundKb is 8 MiB of slack plus a per-record or per-face allowance. For 20 objects of 65,535
    // faces, as the case name says, that is 8,192 + 20*65,535*48/1024 = 8,192 + 61,439 = 69,631
    // KiB.
    std::vector<Case> cases = {
        {"one DirectX mesh", dir / "one.x", {"Patient-1"}, 1, 8 * 1024},
        {"100,000 one-triangle DirectX meshes", dir / "many.x", {"Patient-1", "Patient-2", "Patient-100000"}, kManyMeshes,
         8 * 1024 + kManyMeshes * 2200L / 1024},
        {"one 3DS object", dir / "one.3ds", {objectName(0)}, 1, 8 * 1024},
        {"three 3DS objects", dir / "three.3ds", {objectName(0), objectName(1), objectName(2)}, 3, 8 * 1024},
        {"20 3DS objects of 65,535 faces", dir / "large.3ds", {objectName(0), objectName(1), objectName(19)},
         kManyObjects, 8 * 1024 + long(kManyObjects) * kObjectFaces * 48 / 1024},
    };
    writeOneTriangleMeshesX(cases[0].file, 1);
    writeOneTriangleMeshesX(cases[1].file, kManyMeshes);
    writeFile(cases[2].file, gridObjects3ds(1, 2));
    writeFile(cases[3].file, gridObjects3ds(3, 450));
    writeFile(cases[4].file, gridObjects3ds(kManyObjects, kObjectFaces));

    // Each job runs in a forked child, so its resident size starts from that child's own baseline.
    // The lambdas capture c by reference, which stays valid because cases outlives runForkedAll.
    std::vector<std::function<std::string()>> jobs;
    for (const Case& c : cases)
        jobs.push_back([&c] {
            const long startKb = residentKb(getpid());
            QuietStreams quiet;
            varRef root;
            loadMeshFile(root, c.file.c_str());
            float center[3], size[3];
            prepareMeshTree(root, center, size, false, false, false);
            const cNameSpaceArray& meshes = root["meshes"].rNsa();
            std::string names;
            // Joins the names of the first c.names.size()-1 meshes with commas, then adds the last
            // mesh's name. For the 100,000-mesh case only three names travel back in the report.
            for (size_t k = 0; k + 1 < c.names.size(); ++k) names += meshes[int(k)]["name"].rString() + ",";
            names += meshes[meshes.size() - 1]["name"].rString();
            return std::to_string(startKb) + " " + std::to_string(meshes.size()) + " " + names;
        });
    const std::vector<ForkedRun> runs = runForkedAll(jobs, ForkLimits{120, 0, 1});
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        // ASSERT returns from the whole test, so no later case is checked once a run did not end.
        ASSERT_TRUE(runs[k].ended);
        std::istringstream report(runs[k].report);
        long startKb = 0;
        int meshes = 0;
        std::string names;
        report >> startKb >> meshes;
        // std::ws drops the space after the count, so names holds exactly the comma-joined list.
        std::getline(report >> std::ws, names);
        EXPECT_EQ(meshes, c.meshes);
        std::string expected;
        for (const std::string& n : c.names) expected += (expected.empty() ? "" : ",") + n;
        EXPECT_EQ(names, expected);
        // Sanitizer builds skip the bound, because their shadow memory and allocator inflate the
        // peak.
        if (!kSanitizedBuild) {
            // This is the growth in the child from its start to the peak, covering both the load
            // and the prepare step.
            EXPECT_LT(runs[k].peakKb - startKb, c.boundKb) << runs[k].peakKb - startKb << " KiB";
        }
    }
}
