// Fixtures for the mesh file tests: a scratch folder, file contents, mesh
// records built from plain vectors and captured standard streams.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "captured_stream.h"
#include "file_bytes.h"
#include "temp_dir.h"
#include "value_tree.h"

// The lines of a DirectX file before its first mesh.
inline const std::string kXFileHead =
    "xof 0302txt 0064\n"
    "# This DirectX file was written by a Trelm... product\n"
    "Header {\n\t1;\n\t0;\n\t1;\n\t}\n"
    "Frame Patient123 {\t\t\tFrameTransformMatrix {"
    "\t\t\t\t1.000000, 0.000000, 0.000000, 0.000000,"
    "\t\t\t\t0.000000, 1.000000, 0.000000, 0.000000,"
    "\t\t\t\t0.000000, 0.000000, 1.000000, 0.000000,"
    "\t\t\t\t0.000000, 0.000000, 0.000000, 1.000000;;\t\t\t}\t\t\t\n";

inline void addFloatRows(const varRef& rec, const char* key, const std::vector<float>& xyz)
{
    rec.add(key, cArray());
    cArray& a = rec[key].rCa();
    a.create(tFloat, 3, int(xyz.size() / 3), 1);
    std::copy(xyz.begin(), xyz.end(), a.ptr<float>());
}

inline void addIntRows(const varRef& rec, const char* key, const std::vector<int>& abc)
{
    rec.add(key, cArray());
    cArray& a = rec[key].rCa();
    a.create(tInt, 3, int(abc.size() / 3), 1);
    std::copy(abc.begin(), abc.end(), a.ptr<int>());
}

// A mesh record with "vert" and "verti".
inline varRef meshRecord(const std::vector<float>& xyz, const std::vector<int>& faces)
{
    varRef r;
    r.create(tNameSpace);
    addFloatRows(r, "vert", xyz);
    addIntRows(r, "verti", faces);
    return r;
}

// A tree whose "meshes" holds the given records.
inline varRef meshTree(const std::vector<varRef>& meshes)
{
    varRef root;
    root.create(tNameSpace);
    root.add("meshes", cNameSpaceArray());
    for (const varRef& m : meshes) root["meshes"].rNsa().push_back(m);
    return root;
}

template <class T> std::vector<T> arrayValues(const varRef& rec, const char* key)
{
    const cArray& a = rec[key].rCa();
    const T* p = a.ptr<T>();
    return std::vector<T>(p, p + size_t(a.width) * a.height * a.depth);
}

