// The export and the DirectX writer give, for every thread count, the bytes of
// straightforward references: copies compacted through sorted (index, corner)
// pairs, welded through the ordered map, written with the stream's defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <utility>

#include "mesh_export.h"
#include "mesh_soup.h"
#include "mesh_split.h"
#include "mesh_writers.h"
#include "meshfiles_fixtures.h"
#include "meshfiles_workdir.h"

namespace {

struct Mesh {
    std::vector<float> vert;
    std::vector<int> verti;
    std::vector<float> norm;
};

// The DirectX text of the meshes, written the plain way.
std::string referenceX(const std::vector<Mesh>& meshes)
{
    std::ostringstream o;
    o << "xof 0302txt 0064\n# This DirectX file was written by a Trelm... product\nHeader {\n\t1;\n\t0;\n\t1;\n\t}\n"
      << "Frame Patient123 {\t\t\tFrameTransformMatrix {\t\t\t\t1.000000, 0.000000, 0.000000, 0.000000,"
         "\t\t\t\t0.000000, 1.000000, 0.000000, 0.000000,\t\t\t\t0.000000, 0.000000, 1.000000, 0.000000,"
         "\t\t\t\t0.000000, 0.000000, 0.000000, 1.000000;;\t\t\t}\t\t\t\n";
    auto vectors = [&o](const std::vector<float>& v) {
        const size_t n = v.size() / 3;
        o << n << ";\n";
        for (size_t i = 0; i < n; ++i)
            o << double(v[3 * i]) << ";" << double(v[3 * i + 1]) << ";" << double(v[3 * i + 2]) << ";"
              << (i + 1 < n ? ",\n" : ";\n");
    };
    auto faces = [&o](const std::vector<int>& t) {
        const size_t m = t.size() / 3;
        o << m << ";\n";
        for (size_t i = 0; i < m; ++i)
            o << "3;" << t[3 * i] << "," << t[3 * i + 1] << "," << t[3 * i + 2] << ";" << (i + 1 < m ? ",\n" : ";\n");
    };
    for (size_t k = 0; k < meshes.size(); ++k) {
        o << "Mesh Patient-" << k + 1 << " {\n";
        vectors(meshes[k].vert);
        faces(meshes[k].verti);
        if (!meshes[k].norm.empty()) {
            o << "MeshNormals {\n";
            vectors(meshes[k].norm);
            faces(meshes[k].verti);
            o << "} \n";
        }
        o << "} \n";
    }
    o << "} \n";
    return o.str();
}

// The copy of one junk record: its (index, corner) pairs sorted by index, a
// vertex per new index value, the corners renumbered; welded above 3000 vertices.
Mesh referenceCopy(const std::vector<float>& vertices, const std::vector<int>& faces)
{
    std::vector<std::pair<int, int>> pairs;
    for (size_t k = 0; k < faces.size(); ++k) pairs.push_back({faces[k], int(k)});
    std::stable_sort(pairs.begin(), pairs.end(), [](auto& a, auto& b) { return a.first < b.first; });
    Mesh copy;
    copy.verti.resize(faces.size());
    int last = -1, next = -1;
    for (const auto& [index, corner] : pairs) {
        if (index > last) {
            copy.vert.insert(copy.vert.end(), &vertices[3 * size_t(index)], &vertices[3 * size_t(index)] + 3);
            ++next;
            last = index;
        }
        copy.verti[size_t(corner)] = next;
    }
    if (copy.vert.size() / 3 > 3000) referenceWeld(copy.vert, copy.verti);
    return copy;
}

// The soup split into parts that share record 0's vertices, then an empty part,
// a record with vertices of its own, an empty record and the whole soup again;
// every other record, the part with vertex 0, the empty ones and the last are junk.
varRef junkTree()
{
    const MeshSoup soup = makeMeshSoup(77u);
    varRef root = meshTree({meshRecord(soup.positions, soup.triangles)});
    {
        CapturedStream out(std::cout);
        xr_split_objects_recreate(root);
    }
    cNameSpaceArray& meshes = root["meshes"].rNsa();
    varRef emptyPart;
    emptyPart.create(tNameSpace);
    addIntRows(emptyPart, "verti", {});
    meshes.push_back(emptyPart);
    meshes.push_back(meshRecord({5, 6, 7, 1, 2, 3, 9, 9, 9, 4, 4, 4}, {3, 1, 3, 2, 3, 1}));
    meshes.push_back(meshRecord({1, 1, 1}, {}));
    meshes.push_back(meshRecord(soup.positions, soup.triangles));
    for (int r = 0; r < meshes.size(); ++r) {
        const std::vector<int> t = arrayValues<int>(meshes[r], "verti");
        const bool hasZero = std::find(t.begin(), t.end(), 0) != t.end() && r < meshes.size() - 3;
        meshes[r].add("disablePaint", (r % 2 == 0 || hasZero || t.empty() || r == meshes.size() - 1) ? 1 : 0);
    }
    return root;
}

std::vector<Mesh> referenceExport(const varRef& root)
{
    std::vector<Mesh> copies;
    std::vector<float> vertices;
    cNameSpaceArray& meshes = root["meshes"].rNsa();
    for (int r = 0; r < meshes.size(); ++r) {
        if (meshes[r].exists("vert")) vertices = arrayValues<float>(meshes[r], "vert");
        if (meshes[r]["disablePaint"].rInt() == 1) copies.push_back(referenceCopy(vertices, arrayValues<int>(meshes[r], "verti")));
    }
    return copies;
}

TEST(ExportIdentity, SaveAsXWritesTheReferenceCopies)
{
    varRef root = junkTree();
    const std::vector<Mesh> expected = referenceExport(root);
    ASSERT_GT(expected.size(), 1000u);
    ASSERT_GT(expected[0].vert.size() / 3, 3000u);  // record 0's copy is welded
    TempDir dir;
    WorkingDirectory cwd((dir / ""));
    {
        CapturedStream out(std::cout);
        SaveAsX(root);
    }
    EXPECT_TRUE(readFile("res.x") == referenceX(expected));
}

TEST(ExportIdentity, CopiesEqualTheReferenceForEveryThreadCount)
{
    varRef root = junkTree();
    const std::vector<Mesh> expected = referenceExport(root);
    for (const int threads : {1, 2, 3, 8}) {
        varRef target;
        target.create(tNameSpace);
        {
            CapturedStream out(std::cout);
            reformatMesh(root, target, threads);
        }
        cNameSpaceArray& copies = target["meshes"].rNsa();
        ASSERT_EQ(copies.size(), int(expected.size())) << threads;
        for (int i = 0; i < copies.size(); ++i) {
            ASSERT_EQ(arrayValues<float>(copies[i], "vert"), expected[size_t(i)].vert) << threads << " copy " << i;
            ASSERT_EQ(arrayValues<int>(copies[i], "verti"), expected[size_t(i)].verti) << threads << " copy " << i;
        }
    }
}

TEST(WriterIdentity, ChunkedFormattingGivesTheReferenceBytes)
{
    // Values of every written form: plain, exponent, negative, integral, tiny.
    const float samples[] = {0.1f, 2.0f, -0.5f, 1e6f, 999999.5f, 1e-5f, -1.25e-4f, 0.0f, 123.456789f, -7e12f, 3.0e-38f};
    Mesh mesh;
    const int n = 70000;
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) {
            mesh.vert.push_back(samples[(i + 3 * k) % 11] * float(1 + i % 7));
            mesh.norm.push_back(samples[(i * 5 + k) % 11]);
        }
    for (int i = 0; i + 2 < n; ++i) mesh.verti.insert(mesh.verti.end(), {i, i + 2, i + 1});
    varRef record = meshRecord(mesh.vert, mesh.verti);
    addFloatRows(record, "norm", mesh.norm);
    varRef tree = meshTree({record, meshRecord({1, 2, 3}, {0, 0, 0})});
    const std::string expected = referenceX({mesh, {{1, 2, 3}, {0, 0, 0}, {}}});
    TempDir dir;
    for (const int threads : {1, 2, 3, 8}) {
        const std::string path = dir / "out.x";
        writeX(tree, path, threads);
        EXPECT_TRUE(readFile(path) == expected) << threads;
    }
}

}  // namespace
