#include "vertex_weld.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>

#include "mesh_rows.h"
#include "trace_named.h"

namespace {

int gridCoordinate(float v)
{
    const float scaled = v * 10000.0f;
    return static_cast<int>(std::floor(scaled));
}

// Key and vertex, sortable as one 128-bit number: key order first, then vertex index.
struct KeyedVertex {
    VertexKey key;
    int vertex;
};

}  // namespace

VertexKey vertexKey(const float position[3])
{
    return {gridCoordinate(position[0]), gridCoordinate(position[1]), gridCoordinate(position[2])};
}

void vertexKeyCorner(const VertexKey& key, float out[3])
{
    out[0] = static_cast<float>(key.kx / 10000.0);
    out[1] = static_cast<float>(key.ky / 10000.0);
    out[2] = static_cast<float>(key.kz / 10000.0);
}

void VertexMap::insert(const float position[3], int value)
{
    mapV.emplace(vertexKey(position), value);
}

int VertexMap::find(const float position[3]) const
{
    const auto it = mapV.find(vertexKey(position));
    if (it == mapV.end()) {
        std::cerr << " " << position[0] << " " << position[1] << " " << position[2] << "not found\n";
        throw "error";
    }
    return it->second;
}

// Sorting the keys of the used vertices gives the order an ordered map would give,
// with one key computation per vertex instead of a map lookup per corner.
void remove_duplicated_vert(cNameSpace& mesh)
{
    const TripleRows<float> vert = floatRows(mesh["vert"].rCa());
    cArray& verti = mesh["verti"].rCa();
    const int vertexCount = vert.count;
    const int triangleCount = intRows(verti).count;
    const float* positions = vert.data;
    int* corners = verti.ptr<int>();
    const int64_t cornerCount = int64_t(triangleCount) * 3;

    for (int64_t i = 0; i < cornerCount; ++i)
        if (corners[i] < 0 || corners[i] >= vertexCount) throw "remove_duplicated_vert: index out of range";

    std::vector<int> newIndex(static_cast<size_t>(vertexCount), -1);
    std::vector<KeyedVertex> used;
    for (int64_t i = 0; i < cornerCount; ++i) {
        const int v = corners[i];
        if (newIndex[v] < 0) {
            newIndex[v] = 0;
            used.push_back({vertexKey(positions + int64_t(v) * 3), v});
        }
    }
    std::sort(used.begin(), used.end(), [](const KeyedVertex& a, const KeyedVertex& b) { return a.key < b.key; });

    std::vector<WeldPoint> points;
    int rank = -1;
    for (size_t i = 0; i < used.size(); ++i) {
        if (i == 0 || !(used[i].key == used[i - 1].key)) {
            ++rank;
            WeldPoint p;
            vertexKeyCorner(used[i].key, &p.x);
            points.push_back(p);
        }
        newIndex[used[i].vertex] = rank;
    }
    const int weldedCount = static_cast<int>(points.size());
    traceNamed(weldedCount, "rmap.mapV.size()");
    used = std::vector<KeyedVertex>();

    for (int64_t i = 0; i < cornerCount; ++i) corners[i] = newIndex[corners[i]];
    traceNamed(1, "1");
    traceNamed(2, "2");

    mesh.entries().erase("vert");
    mesh.add("vert", cArray(), true);
    cArray& welded = mesh["vert"].rCa();
    welded.create(tFloat, 3, weldedCount, 1);
    if (weldedCount > 0 && !welded.data) throw "remove_duplicated_vert: out of memory";
    if (weldedCount > 0) std::memcpy(welded.data, points.data(), points.size() * sizeof(WeldPoint));
}
