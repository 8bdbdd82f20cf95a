#include "vertex_weld.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <memory>

#include "mesh_rows.h"
#include "parallel_bands.h"
#include "trace_named.h"
#include "vertex_key_sort.h"

namespace {

int gridCoordinate(float v)
{
    const float scaled = v * 10000.0f;
    return static_cast<int>(std::floor(scaled));
}

const char* const kIndexOutside = "remove_duplicated_vert: index out of range";
constexpr long long kMinChunk = 1 << 16;

int chunksFor(long long count, int threads)
{
    return static_cast<int>(std::max(1LL, std::min<long long>(threads, count / kMinChunk)));
}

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
void remove_duplicated_vert(cNameSpace& mesh, int threads)
{
    const TripleRows<float> vert = floatRows(mesh["vert"].rCa());
    cArray& verti = mesh["verti"].rCa();
    const int vertexCount = vert.count;
    const int triangleCount = intRows(verti).count;
    const float* positions = vert.data;
    int* corners = verti.ptr<int>();
    const long long cornerCount = 3LL * triangleCount;
    threads = meshThreadCount(threads);
    const int cornerChunks = chunksFor(cornerCount, threads);

    // Marks the used vertices; an index outside the vertices ends the weld before anything changes.
    std::unique_ptr<std::atomic<uint8_t>[]> used(new std::atomic<uint8_t>[size_t(vertexCount)]());
    runBands(threads, cornerChunks, [&](int c) {
        const BandRange r = bandRange(cornerCount, cornerChunks, c);
        for (long long i = r.begin; i < r.end; ++i) {
            const int v = corners[i];
            if (v < 0 || v >= vertexCount) throw kIndexOutside;
            used[size_t(v)].store(1, std::memory_order_relaxed);
        }
    });

    // The used vertices in index order with their keys, band by band.
    const int vertexBands = chunksFor(vertexCount, threads);
    std::vector<int> usedBefore(size_t(vertexBands) + 1, 0);
    runBands(threads, vertexBands, [&](int b) {
        const BandRange r = bandRange(vertexCount, vertexBands, b);
        int count = 0;
        for (long long v = r.begin; v < r.end; ++v) count += used[size_t(v)].load(std::memory_order_relaxed);
        usedBefore[size_t(b) + 1] = count;
    });
    for (int b = 0; b < vertexBands; ++b) usedBefore[size_t(b) + 1] += usedBefore[size_t(b)];
    std::vector<KeyedVertex> keyed(size_t(usedBefore.back()));
    runBands(threads, vertexBands, [&](int b) {
        const BandRange r = bandRange(vertexCount, vertexBands, b);
        KeyedVertex* out = keyed.data() + usedBefore[size_t(b)];
        for (long long v = r.begin; v < r.end; ++v)
            if (used[size_t(v)].load(std::memory_order_relaxed)) *out++ = {vertexKey(positions + 3 * v), int(v)};
    });
    used.reset();
    sortByVertexKey(keyed, threads);

    std::vector<int> newIndex(static_cast<size_t>(vertexCount), -1);
    std::vector<WeldPoint> points;
    int rank = -1;
    for (size_t i = 0; i < keyed.size(); ++i) {
        if (i == 0 || !(keyed[i].key == keyed[i - 1].key)) {
            ++rank;
            WeldPoint p;
            vertexKeyCorner(keyed[i].key, &p.x);
            points.push_back(p);
        }
        newIndex[size_t(keyed[i].vertex)] = rank;
    }
    const int weldedCount = static_cast<int>(points.size());
    traceNamed(weldedCount, "rmap.mapV.size()");
    keyed = std::vector<KeyedVertex>();

    runBands(threads, cornerChunks, [&](int c) {
        const BandRange r = bandRange(cornerCount, cornerChunks, c);
        for (long long i = r.begin; i < r.end; ++i) corners[i] = newIndex[size_t(corners[i])];
    });
    traceNamed(1, "1");
    traceNamed(2, "2");

    mesh.entries().erase("vert");
    mesh.add("vert", cArray(), true);
    cArray& welded = mesh["vert"].rCa();
    welded.create(tFloat, 3, weldedCount, 1);
    if (weldedCount > 0 && !welded.data) throw "remove_duplicated_vert: out of memory";
    if (weldedCount > 0) std::memcpy(welded.data, points.data(), points.size() * sizeof(WeldPoint));
}

void remove_duplicated_vert(cNameSpace& mesh) { remove_duplicated_vert(mesh, 0); }
