// 3DS import: lib3ds meshes to mesh records, messages, and broken files.
#include <gtest/gtest.h>

#include "loader_3ds.h"
#include "meshfiles_3ds_builder.h"
#include "meshfiles_fixtures.h"

// lib3ds leaks what it allocated when it gives up on a malformed file.
extern "C" const char* __lsan_default_suppressions() { return "leak:lib3ds\nleak:lib3ds_\n"; }

namespace {

using build3ds::Object;

const Object kTriangle{"tri", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, {}};
const Object kMoved{"moved", {1, 2, 3, 4, 5, 6, 7, 8, 9, -1, -2, -3}, {0, 1, 2, 3, 2, 1},
                    {2, 0, 0, 0, 2, 0, 0, 0, 2, 10, 20, 30}};

struct Loaded {
    varRef tree;
    std::string error;  // the thrown text, empty when load returned
    int result = 0;
    std::string out;
};

Loaded loadBytes(const std::string& bytes)
{
    ScratchDir dir;
    writeFile(dir.file("m.3ds"), bytes);
    Loaded l;
    l.tree.create(tNameSpace);
    CapturedStream out(std::cout);
    try {
        Loader3ds loader(dir.file("m.3ds"));
        l.result = loader.load(l.tree);
    } catch (const char* m) {
        l.error = m;
    }
    l.out = out.text();
    return l;
}

}  // namespace

TEST(Loader3ds, TwoMeshesBecomeTwoRecords)
{
    // lib3ds 1.3 keeps its meshes sorted by name: "moved" comes first.
    const Loaded l = loadBytes(build3ds::file({kTriangle, kMoved}));
    ASSERT_EQ(l.error, "");
    EXPECT_EQ(l.result, 1);
    EXPECT_EQ(l.tree["name"].rString(), "ROOT");
    ASSERT_EQ(l.tree["meshes"].rNsa().size(), 2);
    varRef a = l.tree["meshes"][1];
    varRef b = l.tree["meshes"][0];
    EXPECT_EQ(a["name"].rString(), "tri");
    EXPECT_EQ(arrayValues<float>(a, "vert"), kTriangle.points);
    EXPECT_EQ(arrayValues<int>(a, "verti"), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(arrayValues<float>(a, "ftm"), (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(b["name"].rString(), "moved");
    // Vertices stay as stored next to a matrix that is not the identity.
    EXPECT_EQ(arrayValues<float>(b, "vert"), kMoved.points);
    EXPECT_EQ(arrayValues<int>(b, "verti"), (std::vector<int>{0, 1, 2, 3, 2, 1}));
    EXPECT_EQ(arrayValues<float>(b, "ftm"),
              (std::vector<float>{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 10, 20, 30, 1}));
    EXPECT_EQ(b["vert"].rCa().height, 4);
    // Sixteen trace lines per mesh, one per matrix element.
    EXPECT_NE(l.out.find("             30 pnt[i]\n"), std::string::npos) << l.out;
    size_t lines = 0;
    for (size_t p = l.out.find(" pnt[i]\n"); p != std::string::npos; p = l.out.find(" pnt[i]\n", p + 1)) ++lines;
    EXPECT_EQ(lines, 32u);
}

TEST(Loader3ds, RecordShapes)
{
    struct Case {
        const char* name;
        std::vector<Object> objects;
        int meshes;  // -1: no "meshes" key
    };
    const Case cases[] = {
        {"no meshes", {}, -1},
        {"same names", {kTriangle, kTriangle}, 2},
        {"no faces", {Object{"pts", {1, 2, 3}, {}, {}}}, 1},
        {"many", {Object{"a", {1, 2, 3}, {}, {}}, Object{"b", {1, 2, 3}, {0, 0, 0}, {}}}, 2},
        {"no points", {Object{"none", {}, {}, {}}}, 1},
    };
    for (const Case& c : cases) {
        const Loaded l = loadBytes(build3ds::file(c.objects));
        ASSERT_EQ(l.error, "") << c.name;
        EXPECT_EQ(l.tree["name"].rString(), "ROOT") << c.name;
        if (c.meshes < 0) {
            EXPECT_EQ(l.tree.rNs().size(), 1u) << c.name;
            continue;
        }
        ASSERT_EQ(l.tree["meshes"].rNsa().size(), c.meshes) << c.name;
        for (int i = 0; i < c.meshes; ++i) {
            varRef m = l.tree["meshes"][i];
            EXPECT_EQ(m["name"].rString(), c.objects[size_t(i)].name);
            EXPECT_EQ(m["vert"].rCa().height, int(c.objects[size_t(i)].points.size() / 3)) << c.name;
            EXPECT_EQ(m["verti"].rCa().height, int(c.objects[size_t(i)].faces.size() / 3)) << c.name;
        }
    }
}

TEST(Loader3ds, BrokenFilesFailWithTheLoadingMessage)
{
    const std::string good = build3ds::file({kTriangle, kMoved});
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty file", ""},
        {"DirectX text", "xof 0302txt 0064\nMesh m {\n1;\n0;0;0;;\n0;\n}\n"},
        {"cut in the header", good.substr(0, 4)},
        {"cut in the points", good.substr(0, 80)},
        {"cut before the end", good.substr(0, good.size() - 3)},
        {"face beyond the points", build3ds::file({Object{"bad", {0, 0, 0}, {0, 0, 1}, {}}})},
        {"chunk longer than the file", build3ds::chunk(0x4d4d, build3ds::u16(0x3d3d) + build3ds::u32(100000))},
    };
    for (const Case& c : cases) {
        const Loaded l = loadBytes(c.bytes);
        EXPECT_EQ(l.error, "***ERROR***\nLoading file failed: \n") << c.name;
        EXPECT_FALSE(l.tree.exists("meshes")) << c.name;
    }
}

TEST(Loader3ds, MissingFile)
{
    varRef tree;
    tree.create(tNameSpace);
    Loader3ds loader("/nonexistent/file.3ds");
    try {
        loader.load(tree);
        ADD_FAILURE();
    } catch (const char* m) {
        EXPECT_STREQ(m, "***ERROR***\nFile don't exist: \n");
    }
    EXPECT_EQ(tree.rNs().size(), 0u);
}

TEST(VertexBounds, CenterAndScale)
{
    std::vector<float> v = {0, 0, 0, 4, 2, -2};
    centerVertices(v.data(), 2);
    EXPECT_EQ(v, (std::vector<float>{-2, -1, 1, 2, 1, -1}));
    scaleVertices(v.data(), 2, 2.0f);
    EXPECT_EQ(v, (std::vector<float>{-1, -0.5f, 0.5f, 1, 0.5f, -0.5f}));
    std::vector<float> none = {5, 5, 5};
    centerVertices(none.data(), 0);
    EXPECT_EQ(none, (std::vector<float>{5, 5, 5}));
}
