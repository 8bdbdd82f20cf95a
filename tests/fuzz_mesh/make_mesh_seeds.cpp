// Writes mesh files of the three formats the viewer reads into DIR/x, DIR/3ds
// and DIR/tree, to seed the mesh fuzzers.
#include <filesystem>
#include <string>

#include "bio.h"
#include "mesh_writers.h"
#include "meshfiles_3ds_builder.h"
#include "meshfiles_fixtures.h"

namespace {

// One named mesh with three vertices and one face (0,1,2). It is appended to several seeds so each
// of them still holds a well-formed mesh.
const char* const kTriangle = "Mesh tri {\n3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n3;0,1,2;;\n}\n";

// Two meshes, the first with normals.
varRef twoMeshes()
{
    // Nine coordinates and six indices. The two index triples list the same corners in opposite
    // orders.
    varRef a = meshRecord({0.1f, 2, -0.5f, 1234567.f, 1e-5f, 3, 1, 1, 1}, {0, 1, 2, 2, 1, 0});
    // Nine normal values, the same count as the first mesh's coordinates.
    addFloatRows(a, "norm", {0, 0, 1, 0.5f, 0.25f, -1, 0, 1, 0});
    // The second mesh has twelve coordinates but indices only up to 3, and carries no normals.
    varRef b = meshRecord({7, 8, 9, 1, 1, 1, 2, 2, 2, 3, 3, 3}, {3, 2, 1, 0, 1, 2});
    return meshTree({a, b});
}

void writeXSeeds(const std::string& dir)
{
    varRef tree = twoMeshes();
    writeX(tree, dir + "/written.x");
    // Twelve coordinates and nine indices, with vertex 0 shared by all three faces.
    varRef one = meshTree({meshRecord({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 1, 2, 0, 2, 3, 0, 3, 1})});
    writeX(one, dir + "/tetra.x");
    // The DirectX text header that the hand-written seeds need in front of their records.
    const std::string header = "xof 0302txt 0064\n";
    // A frame with a transform and a nested frame holding the triangle, plus an empty sibling
    // frame. A second mesh named tri follows at top level, so the name appears twice.
    writeFile(dir + "/frames.x", header + "Frame Outer {\n FrameTransformMatrix {\n1,0,0,0,0,1,0,0,0,0,1,0,5,6,7,1;;\n}\n"
                                          "Frame Inner {\n" + kTriangle + "}\n Frame Second { }\n}\n" + kTriangle);
    // A named material, then a mesh whose material list points to it by name, along with normals
    // and texture coordinates.
    writeFile(dir + "/parts.x",
              header + "Material red {\n1.0;0.0;0.0;1.0;;\n5.0;\n1.0;1.0;1.0;;\n0.0;0.0;0.0;;\n"
                       "TextureFilename { \"tex.png\"; }\n}\n"
                       "Mesh {\n3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n3;0,1,2;;\n"
                       "MeshNormals {\n1;\n0;0;1;;\n1;\n3;0,0,0;;\n}\n"
                       "MeshTextureCoords {\n3;\n0;0;,\n1;0;,\n0;1;;\n}\n"
                       "MeshMaterialList {\n1;\n1;\n0;;\n{ red }\n}\n}\n");
    // A template block declared before the data, which the reader has to get past before it
    // reaches the mesh.
    writeFile(dir + "/template.x", header + "template Mesh {\n <3D82AB44-62DA-11cf-AB39-0020AF71E433>\n"
                                            " DWORD nVertices;\n array Vector vertices[nVertices];\n}\n" + kTriangle);
    // An animation set that refers to the mesh named tri and has one key.
    writeFile(dir + "/animation.x", header + kTriangle + "AnimationSet run {\n Animation a {\n { tri }\n"
                                             " AnimationKey {\n 0;\n 1;\n 0;4;1.0,0,0,0;;;\n }\n }\n}\n");
    // A mesh with zero vertices and zero faces, ahead of a valid one.
    writeFile(dir + "/empty.x", header + "Mesh m { 0; 0; }\n" + kTriangle);
}

void write3dsSeeds(const std::string& dir)
{
    using build3ds::Object;
    // The triangle leaves the fourth list empty, while moved carries twelve values in it.
    const Object triangle{"tri", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, {}};
    const Object moved{"moved", {1, 2, 3, 4, 5, 6, 7, 8, 9, -1, -2, -3}, {0, 1, 2, 3, 2, 1},
                       {2, 0, 0, 0, 2, 0, 0, 0, 2, 10, 20, 30}};
    writeFile(dir + "/two.3ds", build3ds::file({triangle, moved}));
    // An object with no vertices or faces comes first, so the reader must go on to the triangle
    // after it.
    writeFile(dir + "/empty.3ds", build3ds::file({Object{"none", {}, {}, {}}, triangle}));
    writeFile(dir + "/scene.3ds", build3ds::richScene(build3ds::object(triangle) + build3ds::object(moved)));
    // The same builder with an extra id passed in, for a second variant of the scene.
    writeFile(dir + "/project.3ds", build3ds::richScene(build3ds::object(moved), 0xc23d));
    // A named chunk holding the name with its terminating zero (5 bytes), then two nested chunks.
    // One holds a count of 1 with 12 zero bytes, the other a count of 2 with 24 zero bytes.
    const std::string pair = build3ds::chunk(0x4000, std::string("pair\0", 5) +
        build3ds::chunk(0x4100, build3ds::chunk(0x4110, build3ds::u16(1) + std::string(12, '\0'))) +
        build3ds::chunk(0x4100, build3ds::chunk(0x4110, build3ds::u16(2) + std::string(24, '\0'))));
    // Only the editor chunk is written, without the wrapper that build3ds::file adds to the other
    // seeds.
    writeFile(dir + "/editor.3ds", build3ds::chunk(0x3d3d, build3ds::object(triangle) + pair));
}

void save(const std::string& path, const varRef& tree)
{
    BIOfs out(path.c_str(), true);
    tree.write(out);
}

// The root gets a name and the first mesh a disablePaint flag, so those fields appear in the tree
// seeds.
void writeTreeSeeds(const std::string& dir)
{
    varRef meshes = twoMeshes();
    meshes.add("name", "ROOT");
    meshes["meshes"][0].add("disablePaint", 1);
    save(dir + "/meshes.vt", meshes);

    // This frame holds a normal triangle and a mesh with no vertices or indices.
    varRef frame;
    frame.create(tNameSpace);
    frame.add("name", "inner");
    frame.add("meshes", cNameSpaceArray());
    frame["meshes"].rNsa().push_back(meshRecord({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}));
    frame["meshes"].rNsa().push_back(meshRecord({}, {}));
    // The root has only "frames" and no "meshes", so a reader must go down into the frame to find
    // any.
    varRef framed;
    framed.create(tNameSpace);
    framed.add("frames", cNameSpaceArray());
    framed["frames"].rNsa().push_back(frame);
    save(dir + "/frames.vt", framed);
}

}  // namespace

int main(int argc, char** argv)
{
    // Needs exactly one argument, the output directory, and returns 1 without a message otherwise.
    if (argc != 2) return 1;
    const std::string dir = argv[1];
    // The three subdirectories are created first, because each writer below is handed a path
    // inside one of them.
    for (const char* sub : {"x", "3ds", "tree"}) std::filesystem::create_directories(dir + "/" + sub);
    writeXSeeds(dir + "/x");
    write3dsSeeds(dir + "/3ds");
    writeTreeSeeds(dir + "/tree");
    return 0;
}
