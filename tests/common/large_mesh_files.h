// Mesh files of many faces and of many meshes, and the small files beside
// them: DirectX text written by our writer, 3DS by the hand-made builder.
#pragma once

#include <string>
#include <vector>

#include "mesh_writers.h"
#include "meshfiles_3ds_builder.h"

namespace largefx {

// The 100,000 one-triangle meshes of a DirectX text file that takes 4 MB.
constexpr int kManyMeshes = 100000;
// 20 3DS objects of 65,535 faces (the most a 3DS object holds): 1.3 M faces.
constexpr int kManyObjects = 20;
constexpr int kObjectFaces = 65535;

// count meshes of one triangle each, mesh k in cell k of a square grid of
// unit cells, named "Patient-1", "Patient-2", ... by the writer.
inline void writeOneTriangleMeshesX(const std::string& path, int count)
{
    int side = 1;
    while (side * side < count) ++side;
    varRef tree;
    tree.create(tNameSpace);
    tree.add("meshes", cNameSpaceArray());
    cNameSpaceArray& meshes = tree["meshes"].rNsa();
    meshes.reserve(count);
    for (int k = 0; k < count; ++k) {
        const float x = float(k % side), y = float(k / side);
        varRef mesh;
        mesh.create(tNameSpace);
        mesh.add("vert", cArray(tFloat, 3, 3, 1));
        const float v[9] = {x, y, 0, x + 0.8f, y, 0, x, y + 0.8f, 0};
        std::copy(v, v + 9, mesh["vert"].rCa().ptr<float>());
        mesh.add("verti", cArray(tInt, 3, 1, 1));
        const int t[3] = {0, 1, 2};
        std::copy(t, t + 3, mesh["verti"].rCa().ptr<int>());
        meshes.push_back(mesh);
    }
    writeX(tree, path);
}

// The name of object o in the 3DS files below.
inline std::string objectName(int o) { return "object " + std::to_string(o); }

// objects 3DS objects of `faces` triangles each, object o at height o. Each
// object's points are a 16 x 16 grid 10 apart; its faces cover the grid's
// 225 cells, two triangles a cell, over and over.
inline std::string gridObjects3ds(int objects, int faces)
{
    std::vector<build3ds::Object> list;
    for (int o = 0; o < objects; ++o) {
        build3ds::Object obj;
        obj.name = objectName(o);
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j < 16; ++j) obj.points.insert(obj.points.end(), {10.0f * float(i), 10.0f * float(j), float(o)});
        for (int f = 0; f < faces; ++f) {
            const int cell = f / 2 % 225;
            const uint16_t a = uint16_t(cell / 15 * 16 + cell % 15), b = uint16_t(a + 16), c = uint16_t(a + 1),
                           d = uint16_t(a + 17);
            if (f % 2 == 0)
                obj.faces.insert(obj.faces.end(), {a, b, d});
            else
                obj.faces.insert(obj.faces.end(), {a, d, c});
        }
        list.push_back(std::move(obj));
    }
    return build3ds::file(list);
}

}  // namespace largefx
