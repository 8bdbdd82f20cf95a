// DirectX text reader: the tree it builds, its echo and messages, and its
// behaviour on broken or hostile files.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "mesh_writers.h"
#include "meshfiles_fixtures.h"
#include "x_reader.h"

namespace {

// Bundles the tree the reader built with what it printed to standard output (the echo) and to
// standard error (its messages), so each test can check all three.
struct Parsed {
    varRef tree;
    std::string out;
    std::string err;
};

// Captures both streams while the reader runs on an in-memory copy of the text, and takes the
// captured text before the captures go out of scope at return.
Parsed parseText(const std::string& text)
{
    Parsed p;
    CapturedStream out(std::cout);
    CapturedStream err(std::cerr);
    // The reader takes ownership of the stream through the unique_ptr, so nothing here has to
    // outlive the call.
    XReader reader(std::unique_ptr<std::istream>(new std::istringstream(text)));
    // Every case in this file expects a zero return, broken input included; a failed read shows
    // only in the messages on standard error.
    EXPECT_EQ(reader.parse(p.tree), 0);
    p.out = out.text();
    p.err = err.text();
    return p;
}

// A read that reaches the end of its input ends with this line on standard error, so a sound file
// leaves exactly this and nothing more.
const char* const kEnd = " error=!!!End of file\n";

// Three vertices and one triangle 0,1,2. Tests put it after a broken block and check for verti {0,
// 1, 2} to show the read carried on past the damage.
std::string oneTriangleMesh(const std::string& name)
{
    return "Mesh " + name + " {\n3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n3;0,1,2;;\n}\n";
}

}  // namespace

TEST(XReader, ReadsBackWhatWriteXWrote)
{
    TempDir dir;
    varRef a = meshRecord({0.1f, 2, -0.5f, 1234567.f, 1e-5f, 3}, {0, 1, 1, 1, 1, 0});
    addFloatRows(a, "norm", {0, 0, 1, 0.5f, 0.25f, -1});
    varRef b = meshRecord({7, 8, 9, 1, 1, 1, 2, 2, 2, 3, 3, 3}, {3, 2, 1, 0, 1, 2});
    varRef tree = meshTree({a, b});
    writeX(tree, (dir / "t.x"));

    varRef back;
    std::string out, err;
    {
        CapturedStream o(std::cout);
        CapturedStream e(std::cerr);
        XReader reader((dir / "t.x"));
        reader.parse(back);
        out = o.text();
        err = e.text();
    }
    EXPECT_EQ(err, kEnd);
    // The echo opens with the header words, each on its own line: "xof\n" at offset 0 and "txt\n"
    // at offset 4.
    EXPECT_EQ(out.rfind("xof\n", 0), 0u) << out.substr(0, 40);
    EXPECT_EQ(out.substr(4, 4), "txt\n");
    EXPECT_EQ(back["name"].rString(), "ROOT");
    // No node keeps the FRAMETABS field once the read is over, although the echo shows the reader
    // using it while blocks are open.
    EXPECT_FALSE(back.exists("FRAMETABS"));
    ASSERT_EQ(back["frames"].rNsa().size(), 1);
    varRef frame = back["frames"][0];
    EXPECT_EQ(frame["name"].rString(), "Patient123");
    EXPECT_FALSE(frame.exists("FRAMETABS"));
    EXPECT_EQ(arrayValues<float>(frame, "ftm"),
              (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    ASSERT_EQ(frame["meshes"].rNsa().size(), 2);
    varRef ra = frame["meshes"][0];
    varRef rb = frame["meshes"][1];
    EXPECT_EQ(ra["name"].rString(), "Patient-1");
    EXPECT_EQ(rb["name"].rString(), "Patient-2");
    EXPECT_EQ(arrayValues<float>(ra, "vert"), (std::vector<float>{0.1f, 2, -0.5f, 1234570.f, 1e-5f, 3}));
    EXPECT_EQ(arrayValues<int>(ra, "verti"), arrayValues<int>(a, "verti"));
    EXPECT_EQ(arrayValues<float>(ra, "norm"), arrayValues<float>(a, "norm"));
    // The normals were written with the vertex indices, so normi compares against a's verti.
    EXPECT_EQ(arrayValues<int>(ra, "normi"), arrayValues<int>(a, "verti"));
    EXPECT_EQ(arrayValues<float>(rb, "vert"), arrayValues<float>(b, "vert"));
    EXPECT_EQ(arrayValues<int>(rb, "verti"), arrayValues<int>(b, "verti"));
    EXPECT_FALSE(rb.exists("norm"));
    // b's six indices make two rows, one row per triangle.
    EXPECT_EQ(rb["verti"].rCa().height, 2);
}

TEST(XReader, FramesNestAndCloseByDepth)
{
    // Inner holds the deep mesh, and Second is an empty frame after it. The mesh after Outer's
    // closing brace lands on the root, not on Outer.
    const Parsed p = parseText(
        "Frame Outer {\n  Frame Inner {\n" + oneTriangleMesh("deep") + "  }\n  Frame Second { }\n}\n" +
        oneTriangleMesh("top") + "\n");
    EXPECT_EQ(p.err, kEnd);
    ASSERT_TRUE(p.tree.exists("meshes"));
    EXPECT_EQ(p.tree["meshes"][0]["name"].rString(), "top");
    varRef outer = p.tree["frames"][0];
    EXPECT_EQ(outer["frames"].rNsa().size(), 2);
    varRef inner = outer["frames"][0];
    EXPECT_EQ(inner["name"].rString(), "Inner");
    EXPECT_EQ(inner["meshes"][0]["name"].rString(), "deep");
    EXPECT_EQ(outer["frames"][1]["name"].rString(), "Second");
    EXPECT_FALSE(outer.exists("meshes"));
    EXPECT_FALSE(outer.exists("FRAMETABS"));
    EXPECT_FALSE(inner.exists("FRAMETABS"));
    // The top-level mesh's closing brace returns to depth 0 with the root current.
    EXPECT_FALSE(p.tree.exists("FRAMETABS"));
    // The echo puts a frame's name after its keyword, and indents a nested block three spaces
    // after the opening brace.
    EXPECT_NE(p.out.find("Frame Outer\n{   Frame Inner\n"), std::string::npos) << p.out;
}

TEST(XReader, UnnamedBlocksAndMeshParts)
{
    const Parsed p = parseText(
        "Material red {\n1.0;0.0;0.0;1.0;;\n5.0;\n1.0;1.0;1.0;;\n0.0;0.0;0.0;;\n"
        "TextureFilename { \"tex.png\"; }\n}\n"
        "Mesh {\n3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n3;0,1,2;;\n"
        "MeshNormals {\n1;\n0;0;1;;\n1;\n3;0,0,0;;\n}\n"
        "MeshTextureCoords {\n3;\n0;0;,\n1;0;,\n0;1;;\n}\n"
        "MeshMaterialList {\n1;\n1;\n0;;\n{ red }\n}\n}\n");
    EXPECT_EQ(p.err, kEnd);
    varRef material = p.tree["material"][0];
    EXPECT_EQ(material["name"].rString(), "red");
    EXPECT_EQ(arrayValues<float>(material, "matprop"), (std::vector<float>{1, 0, 0, 1, 5, 1, 1, 1, 0, 0, 0}));
    varRef mesh = p.tree["meshes"][0];
    EXPECT_EQ(mesh["name"].rString(), "_EmptyName");
    EXPECT_EQ(arrayValues<float>(mesh, "norm"), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(arrayValues<int>(mesh, "normi"), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(arrayValues<float>(mesh, "text"), (std::vector<float>{0, 0, 1, 0, 0, 1}));
    // MeshMaterialList's first number becomes numberOfMaterials, and its face indices become texi.
    // The name in braces is echoed as "red".
    EXPECT_EQ(mesh["numberOfMaterials"].rInt(), 1);
    EXPECT_EQ(arrayValues<int>(mesh, "texi"), (std::vector<int>{0}));
    EXPECT_NE(p.out.find("MeshNormals _EmptyName\n"), std::string::npos);
    EXPECT_NE(p.out.find("TextureFilename\n"), std::string::npos);
    EXPECT_NE(p.out.find("tex.png\n"), std::string::npos);
    EXPECT_NE(p.out.find("red\n"), std::string::npos);
}

TEST(XReader, TemplateDeclarationsDoNotStopTheRead)
{
    // A header line and a template declaration come before a real mesh.
    const Parsed p = parseText(
        "xof 0302txt 0064\n"
        "template Mesh {\n <3D82AB44-62DA-11cf-AB39-0020AF71E433>\n DWORD nVertices;\n"
        " array Vector vertices[nVertices];\n}\n" +
        oneTriangleMesh("real"));
    // The template named Mesh is stored as a mesh of its own without vertices, so the real mesh is
    // the second one.
    ASSERT_EQ(p.tree["meshes"].rNsa().size(), 2);
    EXPECT_FALSE(p.tree["meshes"][0].exists("vert"));
    EXPECT_EQ(arrayValues<int>(p.tree["meshes"][1], "verti"), (std::vector<int>{0, 1, 2}));
}

TEST(XReader, ParseEndsWithAMessage)
{
    struct Case {
        const char* name;
        std::string text;
        std::string err;
    };
    // Each case ends the read early with one message, and the root still carries its name. 20000
    // letters are beyond the token length limit.
    const Case cases[] = {
        {"file ends in a data block", "Mesh open {\n3;\n0;0;0;", kEnd},
        {"second matrix in a frame",
         "Frame f {\nFrameTransformMatrix {1;0;0;0;0;1;0;0;0;0;1;0;0;0;0;1;;}\n"
         "FrameTransformMatrix {1;0;0;0;0;1;0;0;0;0;1;0;0;0;0;1;;}\n}\n",
         " error=!!![ftm] already found\n"},
        {"normals without a mesh", "MeshNormals {\n1;\n0;0;1;;\n1;\n3;0,0,0;;\n}\n",
         " error=!!![meshes] not found\n"},
        {"token too long", std::string(20000, 'a') + " ", " error=!!!parser overflow!!!\n"},
    };
    for (const Case& c : cases) {
        const Parsed p = parseText(c.text);
        EXPECT_EQ(p.err, c.err) << c.name;
        EXPECT_EQ(p.tree["name"].rString(), "ROOT") << c.name;
    }
    // A mesh cut off inside its numbers keeps only its name: its record holds one field.
    const Parsed open = parseText(cases[0].text);
    varRef mesh = open.tree["meshes"][0];
    EXPECT_EQ(mesh.rNs().size(), 1u);
    EXPECT_EQ(mesh["name"].rString(), "open");
}

TEST(XReader, BlocksWhoseNumbersBreakTheirCountsAreDropped)
{
    struct Case {
        const char* name;
        std::string block;
        bool meshKept;  // the Mesh block itself is sound, a part of it is not
    };
    // Each broken block is followed by a sound mesh. The cases cover counts that the following
    // numbers cannot fill, counts too large or negative, and indices outside the vertices. The
    // last three cases check that a nested part, a short matrix or a short material is dropped on
    // its own.
    const Case cases[] = {
        {"more vertices than numbers", "Mesh m {\n5;\n0;0;0;;\n1;\n3;0,0,0;;\n}\n", false},
        {"negative vertex count", "Mesh m {\n-3;\n0;0;0;;\n1;\n3;0,0,0;;\n}\n", false},
        {"a billion vertices", "Mesh m {\n1000000000;\n0;0;0;;\n1;\n3;0,0,0;;\n}\n", false},
        {"count beyond int", "Mesh m {\n1e300;\n0;0;0;;\n}\n", false},
        {"no face count", "Mesh m {\n1;\n0;0;0;;\n}\n", false},
        {"more faces than numbers", "Mesh m {\n1;\n0;0;0;;\n5;\n3;0,0,0;;\n}\n", false},
        {"negative face count", "Mesh m {\n1;\n0;0;0;;\n-1;\n}\n", false},
        {"index beyond the vertices", "Mesh m {\n1;\n0;0;0;;\n1;\n3;0,0,1;;\n}\n", false},
        {"negative index", "Mesh m {\n1;\n0;0;0;;\n1;\n3;0,-1,0;;\n}\n", false},
        {"huge index", "Mesh m {\n1;\n0;0;0;;\n1;\n3;0,0,1e30;;\n}\n", false},
        {"index into no vertices", "Mesh m {\n0;\n1;\n3;0,0,0;;\n}\n", false},
        {"empty mesh block", "Mesh m {\n}\n", false},
        {"normal index beyond the normals",
         "Mesh m {\n1;\n0;0;0;;\n1;\n3;0,0,0;;\nMeshNormals {\n1;\n0;0;1;;\n1;\n3;0,0,4;;\n}\n}\n", true},
        {"texture count beyond the numbers",
         "Mesh m {\n1;\n0;0;0;;\n1;\n3;0,0,0;;\nMeshTextureCoords {\n9;\n0;0;;\n}\n}\n", true},
        {"material list beyond the numbers",
         "Mesh m {\n1;\n0;0;0;;\n1;\n3;0,0,0;;\nMeshMaterialList {\n1;\n40;\n0;;\n}\n}\n", true},
        {"short matrix", "Frame f {\nFrameTransformMatrix {1;0;0;}\n}\n", false},
        {"short material", "Material x {\n1;0;0;\n}\n", false},
    };
    for (const Case& c : cases) {
        const Parsed p = parseText(c.block + oneTriangleMesh("after"));
        // One drop message for the broken block, then the normal end, whichever rule was broken.
        EXPECT_EQ(p.err, "dropped block data that does not match its counts\n" + std::string(kEnd)) << c.name;
        varRef meshes = p.tree["meshes"];
        // The sound mesh is always the last one. There are two meshes only when the broken block
        // was itself a Mesh that left a record.
        const int count = meshes.rNsa().size();
        EXPECT_EQ(arrayValues<int>(meshes[count - 1], "verti"), (std::vector<int>{0, 1, 2})) << c.name;
        if (count == 2) {
            varRef m = meshes[0];
            EXPECT_EQ(m.exists("vert"), c.meshKept) << c.name;
            EXPECT_EQ(m.exists("verti"), c.meshKept) << c.name;
            // In no case does a broken part's data survive: no normal indices, texture coordinates
            // or material indices.
            EXPECT_FALSE(m.exists("normi") || m.exists("text") || m.exists("texi")) << c.name;
        }
        // A dropped Material or matrix leaves nothing behind, even though a frame record may
        // remain.
        EXPECT_FALSE(p.tree.exists("material")) << c.name;
        if (p.tree.exists("frames")) {
            EXPECT_FALSE(p.tree["frames"][0].exists("ftm")) << c.name;
        }
    }
}

TEST(XReader, PositiveExponentsAreReadWhole)
{
    // Two vertices and no faces. "1e" with no digits reads as 1, so the last coordinate is 1.
    const Parsed p = parseText("Mesh m {\n2;\n1e+006;-2.5e+01;1e-005;,\n1.5e+38;0;1e;;\n0;\n}\n");
    EXPECT_EQ(p.err, kEnd);
    EXPECT_EQ(arrayValues<float>(p.tree["meshes"][0], "vert"), (std::vector<float>{1e6f, -25.f, 1e-5f, 1.5e38f, 0, 1}));
}

TEST(XReader, OnlyAPlusRightAfterAnExponentMarkJoins)
{
    struct Case {
        const char* name;
        std::string coords;      // the numbers of a one-vertex mesh without triangles
        std::vector<float> vert;  // empty: the block ends early and is dropped
    };
    // Each case is one vertex with no faces. An empty vert means the joining failed, the counts no
    // longer matched and the block was dropped.
    const Case cases[] = {
        {"positive exponent", "1;1e+006;2;3;;0;", {1e6f, 2, 3}},
        {"negative exponent", "1;1e-005;2;3;;0;", {1e-5f, 2, 3}},
        {"plus after a plain number", "1;1+6;2;3;;0;", {}},
        {"plus after a separator", "1;1e;+6;2;3;;0;", {}},
        {"minus after the plus", "1;1e+-6;2;3;;0;", {}},
        {"no digits after the plus", "1;1e+;2;3;;0;", {}},
        {"hexadecimal number ending in e", "1;0x1e+5;2;3;;0;", {}},
    };
    for (const Case& c : cases) {
        const Parsed p = parseText("Mesh m {\n" + c.coords + "\n}\n" + oneTriangleMesh("after"));
        varRef mesh = p.tree["meshes"][0];
        EXPECT_EQ(mesh.exists("vert"), !c.vert.empty()) << c.name;
        if (!c.vert.empty()) {
            EXPECT_EQ(arrayValues<float>(mesh, "vert"), c.vert) << c.name;
        }
        EXPECT_EQ(arrayValues<int>(p.tree["meshes"][1], "verti"), (std::vector<int>{0, 1, 2})) << c.name;
    }
    // A plus at the very end still ends the block before the file does.
    const Parsed atEnd = parseText("Mesh m {\n1;1;2;3;;0;1e+");
    EXPECT_EQ(atEnd.err, kEnd);
    EXPECT_EQ(arrayValues<float>(atEnd.tree["meshes"][0], "vert"), (std::vector<float>{1, 2, 3}));
}

TEST(XReader, EchoOfAWrittenFile)
{
    TempDir dir;
    varRef tree = meshTree({meshRecord({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2})});
    writeX(tree, (dir / "e.x"));
    std::string out;
    {
        CapturedStream o(std::cout);
        CapturedStream e(std::cerr);
        varRef back;
        XReader reader((dir / "e.x"));
        reader.parse(back);
        out = o.text();
    }
    // The echo prints each value right-aligned in a 15-character field, followed by the expression
    // that produced it.
    const std::string current = "              0 CURRENT[\"FRAMETABS\"].rInt()\n";
    std::string matrix;
    // i % 5 == 0 picks entries 0, 5, 10 and 15, the diagonal of the identity matrix.
    for (int i = 0; i < 16; ++i) matrix += i % 5 == 0 ? "              1 pnt[i]\n" : "              0 pnt[i]\n";
    // frametabs counts 0 at the header, 1 inside the frame after its matrix and after the mesh,
    // and 0 again after the frame closes.
    EXPECT_EQ(out, "xof\ntxt\nHeader\n"
                   "              3 flt_vec.size()\n"
                   "}              0 frametabs\n" + current +
                   "Frame Patient123\n"
                   "{   FrameTransformMatrix\n" + matrix +
                   "             16 flt_vec.size()\n"
                   "}              1 frametabs\n" + current +
                   "   Mesh Patient-1\n"
                   "              1 nind\n"
                   "             15 flt_vec.size()\n"
                   "}              1 frametabs\n" + current +
                   "}              0 frametabs\n" + current);
}

// Joins text `times` times; zero or a negative count gives an empty string.
std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

TEST(XReader, FramesNestAsDeepAsTheBound)
{
    // Frames in every open block but the mesh's own.
    const int frames = XReader::kMaxDepth - 1;
    // kMaxDepth - 1 frames plus the mesh's own block fill the depth bound exactly.
    const Parsed p = parseText(repeated("Frame f {\n", frames) + oneTriangleMesh("bottom") + repeated("}\n", frames));
    EXPECT_EQ(p.err, kEnd);
    varRef frame = p.tree;
    // Walks down one first-child frame per level, to reach the frame that holds the mesh.
    for (int i = 0; i < frames; ++i) frame = frame["frames"][0];
    EXPECT_EQ(frame["meshes"][0]["name"].rString(), "bottom");
    EXPECT_FALSE(frame.exists("FRAMETABS"));
}

TEST(XReader, DeeperNestingEndsTheReadWithOneMessage)
{
    const std::string tooDeep = " error=!!!blocks nested too deeply\n";
    struct Case {
        std::string name;
        std::string text;
        std::string err;
        int meshes;  // meshes read before the read ended, at the root
    };
    // Each case passes the bound or closes a block that was never opened. The counts of 5000 and
    // 3000 are far beyond the bound. In the sixth case, kMaxDepth - 1 braces and the mesh's brace
    // reach the bound, and the brace in its data goes past it. The meshes read before the stop
    // still count. A Frame without a brace still nests.
    const Case cases[] = {
        {"braces, then names", repeated("{", 5000) + repeated("a\n", 5000), tooDeep, 0},
        {"frames", repeated("Frame f {\n", 5000), " error=!!!too many nested frames\n", 0},
        {"templates", repeated("template T {\n", 3000), tooDeep, 0},
        {"unknown blocks", repeated("AnimationSet a {\n", 3000), tooDeep, 0},
        {"braces in a block's data", oneTriangleMesh("kept") + "Mesh m {\n1;" + repeated("{", 5000), tooDeep, 2},
        {"braces in the data of a block inside blocks",
         repeated("{", XReader::kMaxDepth - 1) + "Mesh m {\n1;{" + repeated("a\n", 5000), tooDeep, 1},
        {"frames without braces", repeated("Frame f\n", 5000), " error=!!!too many nested frames\n", 0},
        {"a closing brace first", "}\n" + repeated("a\n", 5000), " error=!!!closing brace without an open block\n", 0},
        {"a closing brace too many", oneTriangleMesh("kept") + "}\n" + oneTriangleMesh("after"),
         " error=!!!closing brace without an open block\n", 1},
    };
    for (const Case& c : cases) {
        const Parsed p = parseText(c.text);
        EXPECT_EQ(p.err, c.err) << c.name;
        EXPECT_EQ(p.tree["name"].rString(), "ROOT") << c.name;
        // A root without a meshes field counts as zero meshes.
        EXPECT_EQ(p.tree.exists("meshes") ? p.tree["meshes"].rNsa().size() : 0, c.meshes) << c.name;
        // The echo indents by the depth: bounded, it stays a small multiple of the file.
        EXPECT_LT(p.out.size(), 64 * c.text.size()) << c.name;
    }
    // Frames stacked without braces stop at the same bound.
    const Parsed frames = parseText(repeated("Frame f\n", XReader::kStackSize - 1) + oneTriangleMesh("bottom"));
    EXPECT_EQ(frames.err, kEnd);
    varRef frame = frames.tree;
    // The loop starts at 1 because kStackSize - 1 frames were written, so the mesh is that many
    // levels down.
    for (int i = 1; i < XReader::kStackSize; ++i) frame = frame["frames"][0];
    EXPECT_EQ(frame["meshes"][0]["name"].rString(), "bottom");
}

TEST(XReader, DroppedBlocksAreReportedOnceWithACount)
{
    // "Mesh;" is a mesh block without numbers: every one but the last, which
    // the file ends, is dropped.
    const Parsed p = parseText(repeated("Mesh;", 200000));
    EXPECT_EQ(p.err, "dropped block data that does not match its counts\n"
                     "dropped block data that does not match its counts: 199999 blocks in all\n" +
                         std::string(kEnd));
    // Every dropped mesh still leaves a record, so all 200000 are counted.
    EXPECT_EQ(p.tree["meshes"].rNsa().size(), 200000);
}

TEST(XReader, GarbageNeverBreaksTheRead)
{
    // The fixed seed makes every run the same. Odd rounds use raw bytes, and even rounds use an
    // alphabet rich in keywords and punctuation, up to 399 characters each.
    std::mt19937 rng(3);
    const std::string alphabet = "Mesh{};,0123456789-.e \nFrame\"#/xMeshNormals";
    for (int round = 0; round < 200; ++round) {
        std::string text;
        const int n = int(rng() % 400);
        for (int i = 0; i < n; ++i)
            text += (round % 2) ? char(rng() & 0xff) : alphabet[rng() % alphabet.size()];
        const Parsed p = parseText(text);
        EXPECT_EQ(p.tree["name"].rString(), "ROOT");
    }
}
