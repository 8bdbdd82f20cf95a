// 3DS import: lib3ds meshes to mesh records, messages, and broken files.
#include <gtest/gtest.h>
#include <lib3ds/file.h>
#include <lib3ds/mesh.h>

#include <map>

#include "loader_3ds.h"
#include "meshfiles_3ds_builder.h"
#include "meshfiles_fixtures.h"

// lib3ds leaks what it allocated when it gives up on a malformed file.
extern "C" const char* __lsan_default_suppressions() { return "leak:lib3ds\nleak:lib3ds_\n"; }

namespace {

using build3ds::Object;

// kTriangle gives one face over three points and no matrix values, and is read back with an
// identity ftm. kMoved's twelve matrix values (a 3x3 part, then a translation) come back as the
// 4x4 ftm {2,0,0,0, 0,2,0,0, 0,0,2,0, 10,20,30,1}.
const Object kTriangle{"tri", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, {}};
const Object kMoved{"moved", {1, 2, 3, 4, 5, 6, 7, 8, 9, -1, -2, -3}, {0, 1, 2, 3, 2, 1},
                    {2, 0, 0, 0, 2, 0, 0, 0, 2, 10, 20, 30}};

// tree starts as an empty namespace. result is what load returned and stays 0 when load threw. out
// is the captured std::cout trace.
struct Loaded {
    varRef tree;
    std::string error;  // the thrown text, empty when load returned
    int result = 0;
    std::string out;
};

// Only std::cout is captured; failures are checked through the thrown text. The loader is
// constructed inside the try, so a throw from its constructor is caught too.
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
    // ftm keeps the lib3ds 4x4 matrix flattened row by row.
    std::vector<float> ftm, vert;
    std::vector<int> verti;
};

// Returns the meshes in the order of lib3ds's linked list, or an empty vector when lib3ds cannot
// load the file at all.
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
        // i/4 picks the row and i%4 the column, so matrix[3][0..2] lands at positions 12 to 14,
        // where the translation sits in the expected vectors.
        for (int i = 0; i < 16; ++i) c.ftm.push_back(m->matrix[i / 4][i % 4]);
        // Each point adds its three coordinates, and each face adds its three point indices.
        for (Lib3dsDword k = 0; k < m->points; ++k) c.vert.insert(c.vert.end(), m->pointL[k].pos, m->pointL[k].pos + 3);
        for (Lib3dsDword k = 0; k < m->faces; ++k) c.verti.insert(c.verti.end(), m->faceL[k].points, m->faceL[k].points + 3);
        meshes.push_back(c);
    }
    // Everything has already been copied into standard containers, so freeing the file leaves the
    // copies intact.
    lib3ds_file_free(f);
    return meshes;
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
        std::vector<std::string> names;  // in file order
    };
    // The "editor chunk alone" case has no outer chunk around the object, and lib3ds still finds
    // it.
    const Case cases[] = {
        {"scene", build3ds::richScene(""), {"body"}},
        {"scene with more objects", build3ds::richScene(build3ds::object(kTriangle) + build3ds::object(kMoved)),
         {"body", "tri", "moved"}},
        {"two triangle objects in one", build3ds::richScene(twice), {"body", "pair", "pair"}},
        {"project file", build3ds::richScene(build3ds::object(kTriangle), 0xc23d), {"body", "tri"}},
        {"editor chunk alone", chunk(0x3d3d, build3ds::object(kTriangle)), {"tri"}},
    };
    for (const Case& c : cases) {
        const std::vector<Lib3dsMeshCopy> direct = lib3dsDirect(c.bytes);
        ASSERT_EQ(direct.size(), c.names.size()) << c.name;
        const Loaded l = loadBytes(c.bytes);
        ASSERT_EQ(l.error, "") << c.name;
        ASSERT_EQ(l.tree["meshes"].rNsa().size(), int(direct.size())) << c.name;
        // lib3ds lists meshes by name, meshes of one name in file order.
        std::map<std::string, int> seen;
        for (size_t i = 0; i < c.names.size(); ++i) {
            varRef m = l.tree["meshes"][int(i)];
            ASSERT_EQ(m["name"].rString(), c.names[i]) << c.name;
            int skip = seen[c.names[i]]++;
            auto d = direct.begin();
            for (; d != direct.end(); ++d)
                if (d->name == c.names[i] && skip-- == 0) break;
            ASSERT_NE(d, direct.end()) << c.name << " " << c.names[i];
            EXPECT_EQ(arrayValues<float>(m, "ftm"), d->ftm) << c.name << " " << d->name;
            EXPECT_EQ(arrayValues<float>(m, "vert"), d->vert) << c.name << " " << d->name;
            EXPECT_EQ(arrayValues<int>(m, "verti"), d->verti) << c.name << " " << d->name;
        }
    }
    // The mirrored mesh: lib3ds flips x of its points, the matrix stays as stored.
    const std::vector<Lib3dsMeshCopy> body = lib3dsDirect(build3ds::richScene(""));
    // The mirrored body's matrix keeps -1 as its first element and 5, 6, 7 as its translation.
    EXPECT_EQ(body[0].ftm, (std::vector<float>{-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}));
    EXPECT_EQ(body[0].verti, (std::vector<int>{0, 1, 2, 0, 2, 3}));
}

TEST(Loader3ds, TwoMeshesBecomeTwoRecords)
{
    const Loaded l = loadBytes(build3ds::file({kTriangle, kMoved}));
    ASSERT_EQ(l.error, "");
    // load returns 1 when the file was read.
    EXPECT_EQ(l.result, 1);
    EXPECT_EQ(l.tree["name"].rString(), "ROOT");
    ASSERT_EQ(l.tree["meshes"].rNsa().size(), 2);
    varRef a = l.tree["meshes"][0];
    varRef b = l.tree["meshes"][1];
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
    // height counts rows: kMoved's 12 floats make 4 points.
    EXPECT_EQ(b["vert"].rCa().height, 4);
    // Sixteen trace lines per mesh, one per matrix element.
    EXPECT_NE(l.out.find("             30 pnt[i]\n"), std::string::npos) << l.out;
    size_t lines = 0;
    // Searching from p+1 counts each occurrence once. The total of 32 is 2 meshes times 16
    // elements.
    for (size_t p = l.out.find(" pnt[i]\n"); p != std::string::npos; p = l.out.find(" pnt[i]\n", p + 1)) ++lines;
    EXPECT_EQ(lines, 32u);
}

TEST(Loader3ds, MeshesKeepTheOrderOfTheFile)
{
    using build3ds::chunk;
    using build3ds::u16;
    // Object names out of alphabetical order, one repeated, one object with two triangle objects.
    auto points = [](int n) { return chunk(0x4100, chunk(0x4110, u16(uint16_t(n)) + std::string(12 * size_t(n), '\0'))); };
    // In file order: zeta (1 point), Beta (2), mid with a block of 3 and one of 4, alpha (5), then
    // zeta again with none. The records must follow exactly this order.
    const std::string editor = build3ds::object(Object{"zeta", {0, 0, 0}, {}, {}}) +
                               build3ds::object(Object{"Beta", {0, 0, 0, 1, 1, 1}, {}, {}}) +
                               chunk(0x4000, std::string("mid\0", 4) + points(3) + points(4)) +
                               build3ds::object(Object{"alpha", {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}, {}, {}}) +
                               build3ds::object(Object{"zeta", {}, {}, {}});
    const std::string bytes = chunk(0x4d4d, chunk(0x3d3d, editor));
    const Loaded l = loadBytes(bytes);
    ASSERT_EQ(l.error, "");
    const std::vector<std::pair<std::string, int>> expected = {
        {"zeta", 1}, {"Beta", 2}, {"mid", 3}, {"mid", 4}, {"alpha", 5}, {"zeta", 0}};
    ASSERT_EQ(l.tree["meshes"].rNsa().size(), int(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        varRef m = l.tree["meshes"][int(i)];
        EXPECT_EQ(m["name"].rString(), expected[i].first) << i;
        EXPECT_EQ(m["vert"].rCa().height, expected[i].second) << i;
    }
    // lib3ds alone hands the same meshes over sorted by name.
    const std::vector<Lib3dsMeshCopy> direct = lib3dsDirect(bytes);
    ASSERT_EQ(direct.size(), expected.size());
    // Beta sorts first because 'B' is below every lower-case letter in byte order.
    EXPECT_EQ(direct.front().name, "Beta");
    EXPECT_EQ(direct.back().name, "zeta");
}

TEST(Loader3ds, RecordShapes)
{
    struct Case {
        const char* name;
        std::vector<Object> objects;
        // -1 marks a case where the tree gets no "meshes" key and holds only its name, hence a
        // namespace of size 1.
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
            // Rows are points/3 and faces/3. "no faces" gives 1 vertex row and 0 index rows, and
            // "no points" gives 0 of each.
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
    // The chunks named material and camera sit beside the mesh; only "tri" becomes a record.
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
    // Every breakage must surface as the same thrown text and leave no "meshes" key. A file cut
    // after 80 bytes stops inside the point data, and "chunk longer than the file" claims 100,000
    // bytes.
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

// Turns each pair of hex digits into one byte. A trailing single digit is ignored because of i + 1
// < size, and std::stoi throws on a pair that is not hex.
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
    // Each stored file must be rejected with the loading message, not loaded.
    for (const Case& c : cases) {
        const Loaded l = loadBytes(fromHex(c.hex));
        EXPECT_EQ(l.error, "***ERROR***\nLoading file failed: \n") << c.name;
    }
}

TEST(Loader3ds, MissingFile)
{
    varRef tree;
    tree.create(tNameSpace);
    // Constructing the loader with a missing path does not throw; only load does.
    Loader3ds loader("/nonexistent/file.3ds");
    try {
        loader.load(tree);
        // Reached only if load returned, which counts as a failure.
        ADD_FAILURE();
    } catch (const char* m) {
        EXPECT_STREQ(m, "***ERROR***\nFile don't exist: \n");
    }
    // The tree gains no keys from a failed load.
    EXPECT_EQ(tree.rNs().size(), 0u);
}

TEST(VertexBounds, CenterAndScale)
{
    std::vector<float> v = {0, 0, 0, 4, 2, -2};
    // Shifts by the middle of the bounding box. x spans 0..4 (middle 2), y 0..2 (middle 1) and z
    // -2..0 (middle -1), so the points become (-2,-1,1) and (2,1,-1).
    centerVertices(v.data(), 2);
    EXPECT_EQ(v, (std::vector<float>{-2, -1, 1, 2, 1, -1}));
    // A factor of 2 halves each coordinate, so -2 becomes -1.
    scaleVertices(v.data(), 2, 2.0f);
    EXPECT_EQ(v, (std::vector<float>{-1, -0.5f, 0.5f, 1, 0.5f, -0.5f}));
    std::vector<float> none = {5, 5, 5};
    // A count of zero leaves the data untouched.
    centerVertices(none.data(), 0);
    EXPECT_EQ(none, (std::vector<float>{5, 5, 5}));
}
