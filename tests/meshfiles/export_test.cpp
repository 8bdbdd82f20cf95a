// Export of the junk set: compact copies, the vertex sharing rule, welding
// of large copies, progress texts and the two files in the working directory.
#include <gtest/gtest.h>

#include "mesh_export.h"
#include "mesh_load.h"
#include "mess_box.h"
#include "meshfiles_fixtures.h"
#include "meshfiles_workdir.h"

namespace {

varRef junk(varRef rec, int disablePaint)
{
    // disablePaint 1 puts the record in the exported junk set; 0 leaves it out, though its
    // vertices stay available to later parts.
    rec.add("disablePaint", disablePaint);
    return rec;
}

// A record with only triangles: a part that indexes an earlier record's vertices.
varRef part(const std::vector<int>& faces)
{
    varRef r;
    r.create(tNameSpace);
    addIntRows(r, "verti", faces);
    return r;
}

// Vertex i at (i, 10 i, 100 i) for i < n.
std::vector<float> numberedVertices(int n)
{
    std::vector<float> v;
    for (int i = 0; i < n; ++i) v.insert(v.end(), {float(i), 10.f * float(i), 100.f * float(i)});
    return v;
}

varRef exported(varRef source)
{
    varRef target;
    target.create(tNameSpace);
    // Standard output is captured for the duration of the call.
    CapturedStream out(std::cout);
    reformatMesh(source, target);
    return target;
}

}  // namespace

TEST(ReformatMesh, CopiesOnlyTheUsedVerticesInIndexOrder)
{
    varRef tree = meshTree({junk(meshRecord(numberedVertices(8), {7, 2, 5}), 1)});
    varRef target = exported(tree);
    ASSERT_EQ(target["meshes"].rNsa().size(), 1);
    varRef copy = target["meshes"][0];
    // The copy holds exactly two entries, vert and verti.
    EXPECT_EQ(copy.rNs().size(), 2u);
    // The used indices 2, 5 and 7 are copied in ascending order and renumbered 0, 1, 2, so faces
    // 7, 2, 5 become 2, 0, 1.
    EXPECT_EQ(arrayValues<float>(copy, "vert"), (std::vector<float>{2, 20, 200, 5, 50, 500, 7, 70, 700}));
    EXPECT_EQ(arrayValues<int>(copy, "verti"), (std::vector<int>{2, 0, 1}));
}

TEST(ReformatMesh, FollowsTheVertexSharingRule)
{
    varRef tree = meshTree({part({1, 0, 1}),  // uses the root's own vertices
                            junk(meshRecord(numberedVertices(6), {0, 1, 2}), 0),
                            part({5, 3, 4, 4, 3, 5}),  // a split part of the record before
                            junk(meshRecord({9, 9, 9, 8, 8, 8}, {1, 0, 1}), 1)});
    // Part 0 indexes this root vert; part 2 indexes record 1's six vertices even though record 1
    // itself is not exported; record 3 uses its own vertices.
    addFloatRows(tree, "vert", {-1, -1, -1, -2, -2, -2});
    tree["meshes"][0].add("disablePaint", 1);
    tree["meshes"][2].add("disablePaint", 1);
    varRef source = tree;
    varRef target = exported(source);
    ASSERT_EQ(target["meshes"].rNsa().size(), 3);
    EXPECT_EQ(arrayValues<float>(target["meshes"][0], "vert"), (std::vector<float>{-1, -1, -1, -2, -2, -2}));
    EXPECT_EQ(arrayValues<int>(target["meshes"][0], "verti"), (std::vector<int>{1, 0, 1}));
    // Part 2 uses 3, 4 and 5, renumbered 0, 1, 2, so 5, 3, 4, 4, 3, 5 becomes 2, 0, 1, 1, 0, 2.
    EXPECT_EQ(arrayValues<float>(target["meshes"][1], "vert"),
              (std::vector<float>{3, 30, 300, 4, 40, 400, 5, 50, 500}));
    EXPECT_EQ(arrayValues<int>(target["meshes"][1], "verti"), (std::vector<int>{2, 0, 1, 1, 0, 2}));
    EXPECT_EQ(arrayValues<float>(target["meshes"][2], "vert"), (std::vector<float>{9, 9, 9, 8, 8, 8}));
    // The source tree is left as it was.
    EXPECT_FALSE(tree["meshes"][2].exists("vert"));
    EXPECT_EQ(tree["meshes"].rNsa().size(), 4);
}

TEST(ReformatMesh, ErrorsEndTheCopyingAndKeepWhatWasCopied)
{
    struct Case {
        const char* name;
        varRef tree;
        int copies;
    };
    varRef noFlag = meshRecord(numberedVertices(3), {0, 1, 2});
    varRef noFaces = junk(meshRecord(numberedVertices(3), {}), 1);
    noFaces.remove("verti");
    // copies is the number of records copied before the fault ends the export; where a good record
    // comes first, its copy stays.
    const Case cases[] = {
        {"empty junk set", meshTree({junk(meshRecord(numberedVertices(3), {0, 1, 2}), 0)}), 0},
        {"no meshes", meshRecord({}, {}), 0},
        {"record without disablePaint",
         meshTree({junk(meshRecord(numberedVertices(3), {0, 1, 2}), 1), noFlag,
                   junk(meshRecord(numberedVertices(3), {0, 1, 2}), 1)}),
         1},
        {"copied record without verti", meshTree({junk(meshRecord(numberedVertices(3), {0, 1, 2}), 1), noFaces}), 1},
        {"index beyond the vertices",
         meshTree({junk(meshRecord(numberedVertices(3), {0, 1, 2}), 1),
                   junk(meshRecord(numberedVertices(3), {0, 1, 3}), 1)}),
         1},
        {"negative index", meshTree({junk(meshRecord(numberedVertices(3), {0, -1, 2}), 1)}), 0},
        {"part without any vertex array", meshTree({junk(part({0, 0, 0}), 1)}), 0},
    };
    for (const Case& c : cases) {
        varRef target = exported(c.tree);
        // Even when nothing is copied, the target gets an empty "meshes" array.
        ASSERT_TRUE(target.exists("meshes")) << c.name;
        EXPECT_EQ(target["meshes"].rNsa().size(), c.copies) << c.name;
    }
}

TEST(ReformatMesh, WeldsOnlyCopiesOfMoreThan3000Vertices)
{
    // Vertices off the weld grid, each used twice by a degenerate pair of triangles;
    // a copy of 3001 vertices or more is welded onto the grid's cell corners.
    for (const int n : {3000, 3001}) {
        std::vector<float> v;
        std::vector<int> faces;
        for (int i = 0; i < n; ++i) {
            // The 0.00005 offset puts each x off the weld grid, so a welded copy shows that it
            // moved.
            v.insert(v.end(), {float(i) + 0.00005f, 0.25f, 0.5f});
            faces.insert(faces.end(), {i, i, i});
        }
        varRef target = exported(meshTree({junk(meshRecord(v, faces), 1)}));
        const std::vector<float> out = arrayValues<float>(target["meshes"][0], "vert");
        // The vertices are all distinct, so welding keeps all n of them and only moves them.
        ASSERT_EQ(out.size(), size_t(3 * n));
        if (n == 3000) {
            EXPECT_EQ(out, v);
        } else {
            // Vertex 17, at 17.00005, lands on 17.0 after welding.
            EXPECT_FLOAT_EQ(out[3 * 17], 17.0f);
            EXPECT_FLOAT_EQ(out[3 * 17 + 1], 0.25f);
        }
    }
}

TEST(ReformatMesh, WeldingMergesCopiesOfTheSameVertex)
{
    // 4000 vertices where every position appears twice: the weld keeps 2000.
    std::vector<float> v;
    std::vector<int> faces;
    for (int i = 0; i < 4000; ++i) v.insert(v.end(), {float(i % 2000), 1.0f, 2.0f});
    // Steps of 3 stop at i = 3996, covering vertices 0 to 3998; the next line adds 3999, so every
    // vertex is used and the copy has 4000 vertices before welding.
    for (int i = 0; i + 2 < 4000; i += 3) faces.insert(faces.end(), {i, i + 1, i + 2});
    faces.insert(faces.end(), {3999, 3998, 3997});
    varRef target = exported(meshTree({junk(meshRecord(v, faces), 1)}));
    varRef copy = target["meshes"][0];
    // The positions i % 2000 each appear twice, leaving 2000 after the weld.
    EXPECT_EQ(copy["vert"].rCa().height, 2000);
    const std::vector<int> t = arrayValues<int>(copy, "verti");
    const std::vector<float> welded = arrayValues<float>(copy, "vert");
    ASSERT_EQ(t.size(), faces.size());
    for (size_t k = 0; k < t.size(); ++k) {
        ASSERT_LT(t[k], 2000);
        // Each corner still points at a vertex with the position of its original index.
        EXPECT_EQ(welded[3 * size_t(t[k])], float(faces[k] % 2000)) << k;
    }
}

TEST(ReformatMesh, ReportsItsProgressToAnOpenBox)
{
    // Static, so the lambda can use it without capturing anything.
    static std::vector<std::string> shown;
    shown.clear();
    MessOpen([](MessBox& box) { shown.push_back(box.text + " " + std::to_string(box.progress)); });
    exported(meshTree({junk(meshRecord(numberedVertices(3), {0, 1, 2}), 1),
                       junk(meshRecord(numberedVertices(3), {0, 1, 2}), 1)}));
    {
        CapturedStream out(std::cout);
        MessDestroy();
    }
    // One Reformat Mesh entry, then the Reduce Mesh entries; the last reports 0.5, with one of the
    // two records done.
    EXPECT_EQ(shown, (std::vector<std::string>{"Reformat Mesh 0.000000", "Reduce Mesh 0.000000",
                                               "Reduce Mesh 0.000000", "Reduce Mesh 0.500000"}));
}

TEST(ReformatMeshClearRoot, CopiesEveryRecordAndReplacesTheSource)
{
    varRef source = meshTree({junk(meshRecord(numberedVertices(4), {3, 1, 3}), 0),
                              junk(meshRecord(numberedVertices(2), {0, 0, 1}), 1)});
    varRef keep = source;
    varRef target;
    target.create(tNameSpace);
    {
        CapturedStream out(std::cout);
        // true copies every record whatever its flag, so record 0, with flag 0, is copied: faces
        // 3, 1, 3 become 1, 0, 1.
        reformatMeshClearRoot(source, target, true);
    }
    // The namespace that source held before the call is left empty, and source now holds the
    // target's value.
    EXPECT_EQ(keep.rNs().size(), 0u);
    EXPECT_EQ(source.value(), target.value());
    ASSERT_EQ(target["meshes"].rNsa().size(), 2);
    EXPECT_EQ(arrayValues<int>(target["meshes"][0], "verti"), (std::vector<int>{1, 0, 1}));

    varRef other = meshTree({junk(meshRecord(numberedVertices(3), {0, 1, 2}), 0)});
    varRef otherTarget;
    otherTarget.create(tNameSpace);
    {
        CapturedStream out(std::cout);
        // With false, only records flagged 1 are copied; there are none here, so the target stays
        // empty and the source keeps its record.
        reformatMeshClearRoot(other, otherTarget, false);
    }
    EXPECT_EQ(otherTarget["meshes"].rNsa().size(), 0);
    EXPECT_EQ(other["meshes"].rNsa().size(), 1);
}

TEST(SaveAs, WritesTheJunkSetIntoTheWorkingDirectory)
{
    TempDir dir;
    WorkingDirectory cwd((dir / ""));
    varRef root = meshTree({junk(meshRecord(numberedVertices(8), {7, 2, 5}), 1),
                            junk(meshRecord(numberedVertices(3), {0, 1, 2}), 0)});
    std::string out;
    {
        CapturedStream capture(std::cout);
        SaveAsX(root);
        SaveAsObj(root);
        out = capture.text();
    }
    const std::string x = readFile((dir / "res.x"));
    // Only the flagged record is written, as Patient-1, with the copied vertices 2, 5, 7 and the
    // face 2, 0, 1.
    EXPECT_NE(x.find("Mesh Patient-1 {\n3;\n2;20;200;,\n5;50;500;,\n7;70;700;;\n1;\n3;2,0,1;;\n} \n} \n"),
              std::string::npos) << x;
    EXPECT_EQ(x.find("Patient-2"), std::string::npos);
    // OBJ indices start at 1, so face 2, 0, 1 is written as f 3 1 2.
    EXPECT_EQ(readFile((dir / "res.obj")), "g patient1 \nv 2 20 200 \nv 5 50 500 \nv 7 70 700 \nf 3 1 2 \n");
    EXPECT_NE(out.find("          maked \"maked\"\n"), std::string::npos) << out;
    EXPECT_NE(out.find("SaveAsX::"), std::string::npos);
    EXPECT_NE(out.find("SaveAsObj::"), std::string::npos);

    // A second export overwrites the file with the current junk set.
    root["meshes"][0]["disablePaint"].rInt() = 0;
    {
        CapturedStream capture(std::cout);
        SaveAsX(root);
    }
    const std::string again = readFile((dir / "res.x"));
    // With no flagged record, the file ends right after the frame header: a tab run and newline,
    // then the closing brace line, 7 characters in all.
    EXPECT_EQ(again.substr(again.size() - 7), "\t\t\t\n} \n") << again;
}

TEST(SaveAs, NeverThrows)
{
    TempDir dir;
    WorkingDirectory cwd((dir / ""));
    varRef broken;
    broken.create(tNameSpace);
    // meshes holds an int instead of an array; neither writer may throw on such a tree.
    broken.add("meshes", 5);
    CapturedStream capture(std::cout);
    EXPECT_NO_THROW(SaveAsX(broken));
    EXPECT_NO_THROW(SaveAsObj(broken));
}

TEST(SaveAs, ExportedFileLoadsBackToTheCopies)
{
    TempDir dir;
    WorkingDirectory cwd((dir / ""));
    std::vector<float> wide;
    std::vector<int> faces;
    for (int i = 0; i < 50; ++i) {
        wide.insert(wide.end(), {0.1f * float(i), -2.5f * float(i), 1e6f + float(i)});
        // Triangles start at i = 2, so all 50 vertices are used and none is dropped from the copy.
        if (i >= 2) faces.insert(faces.end(), {i, i - 1, i - 2});
    }
    varRef root = meshTree({junk(meshRecord(wide, faces), 1), junk(meshRecord(numberedVertices(8), {7, 2, 5}), 1)});
    varRef copies = exported(root);
    varRef loaded;
    {
        CapturedStream out(std::cout);
        CapturedStream err(std::cerr);
        SaveAsX(root);
        // res.x is read back from the working directory the export wrote into.
        loadMeshFile(loaded, "res.x");
    }
    ASSERT_EQ(loaded["meshes"].rNsa().size(), 2);
    for (int i = 0; i < 2; ++i) {
        const std::vector<float> expected = arrayValues<float>(copies["meshes"][i], "vert");
        const std::vector<float> back = arrayValues<float>(loaded["meshes"][i], "vert");
        ASSERT_EQ(back.size(), expected.size());
        // The text keeps six significant digits, the stream default, so a value read back may
        // differ by up to 5e-6 of its size.
        for (size_t k = 0; k < back.size(); ++k) EXPECT_NEAR(back[k], expected[k], std::abs(expected[k]) * 5e-6) << k;
        EXPECT_EQ(arrayValues<int>(loaded["meshes"][i], "verti"), arrayValues<int>(copies["meshes"][i], "verti"));
    }
}
