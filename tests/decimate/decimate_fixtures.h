// Runs a decimation on a mesh record with standard output captured.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mesh_decimate.h"
#include "meshtools_fixtures.h"

struct Decimated {
    varRef record;    // the stored result
    int collapsed = 0;
    std::string out;  // everything printed, construction to destruction
    std::vector<float> vert() const { return arrayValues<float>(record["vert"]); }
    std::vector<int> verti() const { return arrayValues<int>(record["verti"]); }
};

// Builds an sMesh from the record, applies reduce and stores the result back.
inline Decimated decimate(varRef record, const std::function<int(sMesh&)>& reduce)
{
    Decimated d;
    d.record = record;
    testing::internal::CaptureStdout();
    {
        sMesh mesh(d.record);
        d.collapsed = reduce(mesh);
        mesh.store(d.record);
    }
    d.out = testing::internal::GetCapturedStdout();
    return d;
}

inline std::function<int(sMesh&)> byWeight(float threshold)
{
    return [threshold](sMesh& m) { return m.reduceByWeight(threshold); };
}

inline std::function<int(sMesh&)> byAngle(float threshold)
{
    return [threshold](sMesh& m) { return m.reduceByAngle(threshold); };
}

inline size_t countOf(const std::string& text, const std::string& line)
{
    size_t n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
}

// Indices in range and three distinct corners in every triangle.
inline void expectValidMesh(const Decimated& d)
{
    const std::vector<int> t = d.verti();
    const int n = d.record["vert"].rCa().height;
    ASSERT_EQ(d.record["verti"].rCa().width, 3);
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        for (int k = 0; k < 3; ++k) {
            ASSERT_GE(t[i + k], 0);
            ASSERT_LT(t[i + k], n);
        }
        ASSERT_TRUE(t[i] != t[i + 1] && t[i + 1] != t[i + 2] && t[i] != t[i + 2]) << "triangle " << i / 3;
    }
}
