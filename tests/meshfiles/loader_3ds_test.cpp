// 3DS import: lib3ds meshes to mesh records, messages, and broken files.
#include <gtest/gtest.h>
#include <lib3ds/file.h>
#include <lib3ds/mesh.h>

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
    TempDir dir;
    writeFile((dir / "m.3ds"), bytes);
    Loaded l;
    l.tree.create(tNameSpace);
    CapturedStream out(std::cout);
    try {
        Loader3ds loader((dir / "m.3ds"));
        l.result = loader.load(l.tree);
    } catch (const char* m) {
        l.error = m;
    }
    l.out = out.text();
    return l;
}

// What lib3ds itself makes of the file, read straight from disk.
struct Lib3dsMeshCopy {
    std::string name;
    std::vector<float> ftm, vert;
    std::vector<int> verti;
};

std::vector<Lib3dsMeshCopy> lib3dsDirect(const std::string& bytes)
{
    TempDir dir;
    writeFile((dir / "direct.3ds"), bytes);
    Lib3dsFile* f = lib3ds_file_load((dir / "direct.3ds").c_str());
    if (!f) return {};
    std::vector<Lib3dsMeshCopy> meshes;
    for (const Lib3dsMesh* m = f->meshes; m; m = m->next) {
        Lib3dsMeshCopy c;
        c.name = m->name;
        for (int i = 0; i < 16; ++i) c.ftm.push_back(m->matrix[i / 4][i % 4]);
        for (Lib3dsDword k = 0; k < m->points; ++k) c.vert.insert(c.vert.end(), m->pointL[k].pos, m->pointL[k].pos + 3);
        for (Lib3dsDword k = 0; k < m->faces; ++k) c.verti.insert(c.verti.end(), m->faceL[k].points, m->faceL[k].points + 3);
        meshes.push_back(c);
    }
    lib3ds_file_free(f);
    return meshes;
}

// A whole scene as modelling programs write it: scale, ambient light, a
// material, a light, a camera, meshes with texture coordinates, point flags,
// face materials and smoothing groups, and a keyframer section.
std::string richScene(const std::string& extraObjects, uint16_t magic = 0x4d4d)
{
    using namespace build3ds;
    const std::string colour = chunk(0x0010, f32(0.2f) + f32(0.3f) + f32(0.4f));
    const std::string material =
        chunk(0xafff, chunk(0xa000, std::string("skin\0", 5)) + chunk(0xa020, chunk(0x0011, "\x10\x20\x30")));
    const std::string light = chunk(0x4000, std::string("lamp\0", 5) +
        chunk(0x4600, f32(1) + f32(2) + f32(3) + chunk(0x4610, f32(0) + f32(0) + f32(0) + f32(20) + f32(40))));
    const std::string camera = chunk(0x4000, std::string("cam\0", 4) + chunk(0x4700, std::string(32, '\0')));
    std::string points = u16(4);
    for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f}) points += f32(v);
    std::string texels = u16(4);
    for (int i = 0; i < 8; ++i) texels += f32(0.125f * float(i));
    std::string matrix;  // a mirror: lib3ds flips the points of such a mesh
    for (float v : {-1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 5.f, 6.f, 7.f}) matrix += f32(v);
    const std::string faceMaterial = chunk(0x4130, std::string("skin\0", 5) + u16(2) + u16(0) + u16(1));
    const std::string smoothing = chunk(0x4150, u32(1) + u32(2));
    const std::string faces =
        chunk(0x4120, u16(2) + u16(0) + u16(1) + u16(2) + u16(7) + u16(0) + u16(2) + u16(3) + u16(7) +
                          faceMaterial + smoothing);
    const std::string mesh = chunk(0x4000, std::string("body\0", 5) + chunk(0x4010, "") +
        chunk(0x4100, chunk(0x4110, points) + chunk(0x4111, u16(4) + u16(0) + u16(0) + u16(0) + u16(0)) +
                          chunk(0x4140, texels) + chunk(0x4160, matrix) + faces + chunk(0x4165, "\x03")));
    const std::string editor = chunk(0x3d3e, u32(3)) + chunk(0x0100, f32(1)) + chunk(0x2100, colour) + material +
                               light + camera + mesh + extraObjects;
    const std::string node = chunk(0xb002, chunk(0xb030, u16(0)) +
        chunk(0xb010, std::string("body\0", 5) + u16(0) + u16(0) + u16(0xffff)) +
        chunk(0xb013, f32(0) + f32(0) + f32(0)));
    const std::string keyframer =
        chunk(0xb000, chunk(0xb00a, u16(5) + std::string("MAXSCENE\0", 9) + u32(100)) + chunk(0xb008, u32(0) + u32(100)) +
                          chunk(0xb009, u32(0)) + node);
    return chunk(magic, chunk(0x0002, u32(3)) + chunk(0x3d3d, editor) + keyframer);
}

}  // namespace

TEST(Loader3ds, ScenesLoadAsLib3dsReadsThem)
{
    using build3ds::chunk;
    // A second triangle object under one name: lib3ds makes a mesh of each.
    const std::string twice = chunk(0x4000, std::string("pair\0", 5) +
        chunk(0x4100, chunk(0x4110, build3ds::u16(1) + std::string(12, '\0'))) +
        chunk(0x4100, chunk(0x4110, build3ds::u16(2) + std::string(24, '\0'))));
    struct Case {
        const char* name;
        std::string bytes;
        size_t meshes;
    };
    const Case cases[] = {
        {"scene", richScene(""), 1},
        {"scene with more objects", richScene(build3ds::object(kTriangle) + build3ds::object(kMoved)), 3},
        {"two triangle objects in one", richScene(twice), 3},
        {"project file", richScene(build3ds::object(kTriangle), 0xc23d), 2},
        {"editor chunk alone", chunk(0x3d3d, build3ds::object(kTriangle)), 1},
    };
    for (const Case& c : cases) {
        const std::vector<Lib3dsMeshCopy> direct = lib3dsDirect(c.bytes);
        ASSERT_EQ(direct.size(), c.meshes) << c.name;
        const Loaded l = loadBytes(c.bytes);
        ASSERT_EQ(l.error, "") << c.name;
        ASSERT_EQ(l.tree["meshes"].rNsa().size(), int(direct.size())) << c.name;
        for (size_t i = 0; i < direct.size(); ++i) {
            varRef m = l.tree["meshes"][int(i)];
            EXPECT_EQ(m["name"].rString(), direct[i].name) << c.name;
            EXPECT_EQ(arrayValues<float>(m, "ftm"), direct[i].ftm) << c.name << " " << direct[i].name;
            EXPECT_EQ(arrayValues<float>(m, "vert"), direct[i].vert) << c.name << " " << direct[i].name;
            EXPECT_EQ(arrayValues<int>(m, "verti"), direct[i].verti) << c.name << " " << direct[i].name;
        }
    }
    // The mirrored mesh: lib3ds flips x of its points, the matrix stays as stored.
    const std::vector<Lib3dsMeshCopy> body = lib3dsDirect(richScene(""));
    EXPECT_EQ(body[0].ftm, (std::vector<float>{-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}));
    EXPECT_EQ(body[0].verti, (std::vector<int>{0, 1, 2, 0, 2, 3}));
}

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
    // Vertices stay as stored next to a matrix that is not the identity (lib3ds 1.3
    // mirrors the points of a matrix with a negative determinant; this one is positive).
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

TEST(Loader3ds, ChunksBesideTheMeshesAreSkipped)
{
    using build3ds::chunk;
    const std::string material = chunk(0xafff, chunk(0xa000, std::string("mat\0", 4)));
    const std::string camera = chunk(0x4000, std::string("cam\0", 4) + chunk(0x4700, std::string(32, '\0')));
    const Loaded l = loadBytes(build3ds::file({kTriangle}, material + camera));
    ASSERT_EQ(l.error, "");
    ASSERT_EQ(l.tree["meshes"].rNsa().size(), 1);
    EXPECT_EQ(l.tree["meshes"][0]["name"].rString(), "tri");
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
        {"faces without points", build3ds::file({Object{"bad", {}, {0, 0, 0}, {}}})},
        {"chunk shorter than its header",
         build3ds::chunk(0x4d4d, build3ds::u16(0x3d3d) + build3ds::u32(2) + std::string(8, '\0'))},
        {"name without its end", build3ds::chunk(0x4d4d, build3ds::chunk(0x3d3d, build3ds::chunk(0x4000, "abc")))},
        {"name too long for lib3ds",
         build3ds::chunk(0x4d4d, build3ds::chunk(0x3d3d, build3ds::chunk(0x4000, std::string(64, 'n') + '\0')))},
        {"point array cut short",
         build3ds::chunk(0x4d4d, build3ds::chunk(0x3d3d, build3ds::chunk(0x4000, std::string("p\0") +
             build3ds::chunk(0x4100, build3ds::chunk(0x4110, build3ds::u16(5) + std::string(12, '\0'))))))},
        {"chunk longer than the file", build3ds::chunk(0x4d4d, build3ds::u16(0x3d3d) + build3ds::u32(100000))},
    };
    for (const Case& c : cases) {
        const Loaded l = loadBytes(c.bytes);
        EXPECT_EQ(l.error, "***ERROR***\nLoading file failed: \n") << c.name;
        EXPECT_FALSE(l.tree.exists("meshes")) << c.name;
    }
}

std::string fromHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

TEST(Loader3ds, FilesThatBrokeLib3dsAreRejected)
{
    struct Case {
        const char* name;
        std::string hex;
    };
    const Case cases[] = {
        // A face array whose indices lie beyond its points: lib3ds computed normals from them.
        {"face index beyond points",
         "4d4d0401000002000a000000030000003d3df40000003e3d0a0000000300000000404c00000074726900004142000000"
         "10412c00000003000000000000000000000000000000803f0000000000000000000000000000803f0000000020411000"
         "0000010000000100020000000040980000006d6f7665640000418c00000010413800000004000000803f000000400000"
         "4040000080400000a0400000c0400000e0400000004100001041000080bf000000c0000040c060413600000000000040"
         "0000000000000000000000000000004000000000000000000000000000000040000020410000a0410000f04120411800"
         "00000201007f5b957f4800000300020001000000"},
    };
    for (const Case& c : cases) {
        const Loaded l = loadBytes(fromHex(c.hex));
        EXPECT_EQ(l.error, "***ERROR***\nLoading file failed: \n") << c.name;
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
