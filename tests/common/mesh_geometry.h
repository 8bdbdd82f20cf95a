// Geometry measures of a triangle mesh for tests.
#pragma once

#include <array>
#include <cmath>
#include <map>
#include <vector>

struct MeshView {
    const float* vert = nullptr;
    int vertexCount = 0;
    const int* tri = nullptr;
    int triangleCount = 0;
};

inline std::array<double, 3> faceNormal(const MeshView& m, int t)
{
    const float* a = m.vert + 3 * m.tri[3 * t];
    const float* b = m.vert + 3 * m.tri[3 * t + 1];
    const float* c = m.vert + 3 * m.tri[3 * t + 2];
    const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

inline std::array<double, 3> faceCentroid(const MeshView& m, int t)
{
    std::array<double, 3> c{0, 0, 0};
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j) c[j] += m.vert[3 * m.tri[3 * t + k] + j] / 3.0;
    return c;
}

inline double surfaceArea(const MeshView& m)
{
    double area = 0;
    for (int t = 0; t < m.triangleCount; ++t) {
        const auto n = faceNormal(m, t);
        area += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    }
    return area;
}

// Volume enclosed by the oriented surface: positive when the face normals point outward.
inline double signedVolume(const MeshView& m)
{
    double volume = 0;
    for (int t = 0; t < m.triangleCount; ++t) {
        const auto n = faceNormal(m, t);
        const auto c = faceCentroid(m, t);
        volume += (n[0] * c[0] + n[1] * c[1] + n[2] * c[2]) / 6.0;
    }
    return volume;
}

// Counts directed edges (a, b) without exactly one partner (b, a), after mapping
// each vertex through key(). With key = identity this is index-level closedness.
template <class Key> int unpairedEdges(const MeshView& m, Key key)
{
    using K = decltype(key(0));
    std::map<std::pair<K, K>, int> count;
    for (int t = 0; t < m.triangleCount; ++t)
        for (int k = 0; k < 3; ++k) {
            const K a = key(m.tri[3 * t + k]);
            const K b = key(m.tri[3 * t + (k + 1) % 3]);
            ++count[{a, b}];
        }
    int unpaired = 0;
    for (const auto& e : count) {
        const auto it = count.find({e.first.second, e.first.first});
        if (e.second != 1 || it == count.end() || it->second != 1) ++unpaired;
    }
    return unpaired;
}
