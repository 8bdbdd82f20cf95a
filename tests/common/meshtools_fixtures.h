// Small mesh records built by the mesh-tool tests.
#pragma once

#include <regex>
#include <string>
#include <vector>

#include "value_tree.h"

// A namespace with "vert" (3 x N floats) and "verti" (3 x M ints).
inline varRef makeMeshRecord(const std::vector<float>& positions, const std::vector<int>& triangles)
{
    varRef mesh;
    mesh.create(tNameSpace);
    mesh.add("vert", cArray());
    mesh["vert"].rCa().create(tFloat, 3, static_cast<int>(positions.size() / 3), 1);
    for (size_t i = 0; i < positions.size(); ++i) mesh["vert"].rCa().ptr<float>()[i] = positions[i];
    mesh.add("verti", cArray());
    mesh["verti"].rCa().create(tInt, 3, static_cast<int>(triangles.size() / 3), 1);
    for (size_t i = 0; i < triangles.size(); ++i) mesh["verti"].rCa().ptr<int>()[i] = triangles[i];
    return mesh;
}

// A square of half side h at (cx, cy, cz), facing +z, as two triangles.
inline varRef squareRecord(float cx, float cy, float cz, float h)
{
    return makeMeshRecord({cx - h, cy - h, cz, cx + h, cy - h, cz, cx + h, cy + h, cz, cx - h, cy + h, cz},
                          {0, 1, 2, 0, 2, 3});
}

template <class T> std::vector<T> arrayValues(const varRef& arrayRef)
{
    const cArray& a = arrayRef.rCa();
    const size_t n = static_cast<size_t>(a.width) * a.height * a.depth;
    return std::vector<T>(a.ptr<T>(), a.ptr<T>() + (a.data ? n : 0));
}

// Standard output with the milliseconds of every timer line taken out.
inline std::string withoutTimes(const std::string& out)
{
    return std::regex_replace(out, std::regex(" time [0-9]+ ms\n"), " time ms\n");
}
