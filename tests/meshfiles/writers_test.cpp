// DirectX text and OBJ writers: exact file layouts and the number format.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "mesh_writers.h"
#include "meshfiles_fixtures.h"
#include "../../mesh/number_text.h"

namespace {

// Three vertices and one face over them.
varRef unitTriangle() { return meshRecord({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}); }

std::string formatted(double v)
{
    char buf[40];
    // The string is built from buf up to what appendGeneral returns; 40 chars is room for any %g
    // text of a double.
    return std::string(buf, appendGeneral(buf, v));
}

}  // namespace

TEST(NumberFormat, MatchesPrintfG)
{
    struct Case {
        float value;
        const char* text;
    };
    // These cases sit on %g's six significant digits and its exponent rule. 999999.4 rounds to
    // 999999, but 999999.6 rounds to 1e+06. 0.0001 stays fixed while 0.00001 has exponent -5,
    // below -4, so it is written as 1e-05.
    const Case cases[] = {{0.1f, "0.1"},         {2.0f, "2"},          {-0.5f, "-0.5"},
                          {0.0f, "0"},           {-0.0f, "-0"},        {123456.0f, "123456"},
                          {999999.4f, "999999"}, {999999.6f, "1e+06"}, {1234567.0f, "1.23457e+06"},
                          {0.0001f, "0.0001"},   {0.00001f, "1e-05"},  {3.0e-38f, "3e-38"},
                          {1.0e30f, "1e+30"}};
    for (const Case& c : cases) EXPECT_EQ(formatted(c.value), c.text) << c.value;
}

TEST(NumberFormat, AgreesWithCLibraryOnRandomFloats)
{
    // The fixed seed replays the same 200,000 bit patterns every run, covering subnormals and all
    // exponents. NaNs and infinities are skipped.
    std::mt19937 rng(7);
    std::uniform_int_distribution<uint32_t> bits;
    char expected[64];
    for (int i = 0; i < 200000; ++i) {
        float f;
        const uint32_t b = bits(rng);
        std::memcpy(&f, &b, 4);
        if (!std::isfinite(f)) continue;
        std::snprintf(expected, sizeof expected, "%g", double(f));
        // ASSERT stops at the first disagreement.
        ASSERT_EQ(formatted(f), expected);
    }
}

TEST(WriteX, OneMeshFileHasTheExactLines)
{
    TempDir dir;
    varRef tree = meshTree({unitTriangle()});
    writeX(tree, (dir / "a.x"));
    // Vertex lines end in ";," except the last, which ends in ";;". A face line starts with its
    // index count, and each block closes with "} ".
    EXPECT_EQ(readFile((dir / "a.x")),
              kXFileHead + "Mesh Patient-1 {\n3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n3;0,1,2;;\n} \n} \n");
}

TEST(WriteX, LayoutCases)
{
    struct Case {
        const char* name;
        varRef tree;
        std::string body;  // after the frame line
    };
    varRef rootOnly = unitTriangle();
    varRef withNormals = meshRecord({0.1f, 2, -0.5f, 1e7f, 0, 1e-5f}, {0, 1, 1, 1, 0, 0});
    addFloatRows(withNormals, "norm", {0, 0, 1, 0, 1, 0});
    // A mesh record passed directly as the tree is written as the single mesh. The normals block
    // repeats the face index lines, and 1e7 prints as 1e+07.
    const Case cases[] = {
        {"empty meshes", meshTree({}), "} \n"},
        {"root without meshes", rootOnly,
         "Mesh Patient-1 {\n3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n3;0,1,2;;\n} \n} \n"},
        {"no triangles", meshTree({meshRecord({1, 2, 3}, {})}), "Mesh Patient-1 {\n1;\n1;2;3;;\n0;\n} \n} \n"},
        {"no vertices", meshTree({meshRecord({}, {})}), "Mesh Patient-1 {\n0;\n0;\n} \n} \n"},
        {"normals and numbers", meshTree({withNormals}),
         "Mesh Patient-1 {\n2;\n0.1;2;-0.5;,\n1e+07;0;1e-05;;\n2;\n3;0,1,1;,\n3;1,0,0;;\n"
         "MeshNormals {\n2;\n0;0;1;,\n0;1;0;;\n2;\n3;0,1,1;,\n3;1,0,0;;\n} \n} \n} \n"},
        {"two meshes numbered", meshTree({meshRecord({5, 5, 5}, {}), meshRecord({6, 6, 6}, {})}),
         "Mesh Patient-1 {\n1;\n5;5;5;;\n0;\n} \nMesh Patient-2 {\n1;\n6;6;6;;\n0;\n} \n} \n"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        varRef tree = c.tree;
        writeX(tree, (dir / "c.x"));
        EXPECT_EQ(readFile((dir / "c.x")), kXFileHead + c.body) << c.name;
    }
}

TEST(WriteX, ReplacesAnExistingFile)
{
    TempDir dir;
    writeFile((dir / "r.x"), std::string(100000, 'z'));
    varRef tree = meshTree({});
    writeX(tree, (dir / "r.x"));
    // 100,000 bytes shrink to the new content, so the old file does not survive as a longer tail.
    EXPECT_EQ(readFile((dir / "r.x")), kXFileHead + "} \n");
}

TEST(Writers, MissingKeyThrowsAndKeepsTheEarlierFile)
{
    // The file is written whole or not at all: lines written before the throw
    // do not replace the earlier file, and no other file is left.
    TempDir dir;
    varRef noFaces;
    noFaces.create(tNameSpace);
    addFloatRows(noFaces, "vert", {1, 2, 3});
    varRef tree = meshTree({unitTriangle(), noFaces});
    for (const char* name : {"p.x", "p.obj"}) {
        writeFile(dir / name, std::string("earlier ") + name);
        if (std::string(name) == "p.x") {
            EXPECT_ANY_THROW(writeX(tree, dir / name));
        } else {
            EXPECT_ANY_THROW(writeObj(tree, dir / name));
        }
        EXPECT_EQ(readFile(dir / name), std::string("earlier ") + name);
    }
    // The two entries are p.x and p.obj.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 2);
}

TEST(Writers, ArraysTooSmallForTheirRowsAreRejected)
{
    TempDir dir;
    varRef narrow;
    narrow.create(tNameSpace);
    narrow.add("vert", cArray(tFloat, 1, 1000, 1));  // 1000 rows but only 1000 values
    addIntRows(narrow, "verti", {});
    varRef tree = meshTree({narrow});
    EXPECT_ANY_THROW(writeX(tree, (dir / "n.x")));
    EXPECT_ANY_THROW(writeObj(tree, (dir / "n.obj")));
    varRef wrongType = meshRecord({}, {});
    wrongType.remove("verti");
    // An index array of floats is rejected just like a short one.
    wrongType.add("verti", cArray(tFloat, 3, 1, 1));
    varRef tree2 = meshTree({wrongType});
    EXPECT_ANY_THROW(writeX(tree2, (dir / "n.x")));
}

TEST(Writers, UnopenablePathWritesNothingAndDoesNotThrow)
{
    TempDir dir;
    varRef tree = meshTree({unitTriangle()});
    EXPECT_NO_THROW(writeX(tree, (dir / "missing/dir/a.x")));
    EXPECT_NO_THROW(writeObj(tree, (dir / "missing/dir/a.obj")));
    // No missing parent directory is created.
    EXPECT_FALSE(std::filesystem::exists((dir / "missing")));
}

TEST(WriteObj, LayoutCases)
{
    varRef second = meshRecord({0, 0, 1, 0.25f, 0, 1}, {1, 0, 1});
    varRef rootOnly = unitTriangle();
    struct Case {
        const char* name;
        varRef tree;
        std::string text;
    };
    // OBJ indices are 1-based and continue across groups. After the 3 vertices of patient1, the
    // second face {1,0,1} becomes 1+3+1=5, 0+3+1=4, 5.
    const Case cases[] = {
        {"empty meshes", meshTree({}), ""},
        {"root without meshes", rootOnly, "g patient1 \nv 0 0 0 \nv 1 0 0 \nv 0 1 0 \nf 1 2 3 \n"},
        {"second mesh counts on", meshTree({unitTriangle(), second}),
         "g patient1 \nv 0 0 0 \nv 1 0 0 \nv 0 1 0 \nf 1 2 3 \n"
         "g patient2 \nv 0 0 1 \nv 0.25 0 1 \nf 5 4 5 \n"},
        {"no triangles", meshTree({meshRecord({1, 2, 3}, {})}), "g patient1 \nv 1 2 3 \n"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        varRef tree = c.tree;
        writeObj(tree, (dir / "c.obj"));
        EXPECT_EQ(readFile((dir / "c.obj")), c.text) << c.name;
    }
}

TEST(WriteObj, NormalNumbersFollowTheNormalLines)
{
    varRef a = meshRecord({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
    addFloatRows(a, "norm", {0, 0, 1, 0, 0, 1, 0, 0, 1});
    varRef b = meshRecord({0, 0, 2}, {0, 0, 0});
    varRef c = meshRecord({0, 0, 3}, {0, 0, 0});
    addFloatRows(c, "norm", {1, 0, 0});
    TempDir dir;
    varRef tree = meshTree({a, b, c});
    writeObj(tree, (dir / "n.obj"));
    // b has no normals, so its face uses plain indices. c's normal follows a's three normals as
    // number 4, and its vertex follows 3+1 vertices as number 5.
    EXPECT_EQ(readFile((dir / "n.obj")),
              "g patient1 \nv 0 0 0 \nv 1 0 0 \nv 0 1 0 \nvn 0 0 1 \nvn 0 0 1 \nvn 0 0 1 \n"
              "f 1//1 2//2 3//3 \n"
              "g patient2 \nv 0 0 2 \nf 4 4 4 \n"
              "g patient3 \nv 0 0 3 \nvn 1 0 0 \nf 5//4 5//4 5//4 \n");
}
