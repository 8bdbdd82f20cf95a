/*
 * Welds mesh vertices that fall in the same 1e-4 grid cell: each position maps to an integer cell
 * key, the cell's lower corner becomes the welded point, and triangle corners are renumbered to
 * welded points. remove_duplicated_vert works in passes over bands on several threads. It marks
 * used vertices, gathers them with their keys through a count-then-offset prefix sum, sorts by
 * key, and ranks the distinct keys with a second prefix sum. Then it rewrites the corners in place
 * and replaces the "vert" array. Vertices no triangle uses are dropped. VertexMap looks values up
 * by the same keys.
 */
#include "vertex_weld.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <memory>

#include "mesh_rows.h"
#include "parallel_bands.h"
#include "trace_named.h"
#include "vertex_key_sort.h"

namespace {

int gridCoordinate(float v)
{
    // Cells are 1e-4 wide and floor rounds negatives down too: 0.00015 gives 1 and -0.00005 gives
    // -1.
    const float scaled = v * 10000.0f;
    return static_cast<int>(std::floor(scaled));
}

const char* const kIndexOutside = "remove_duplicated_vert: index out of range";
constexpr long long kMinChunk = 1 << 16;

int chunksFor(long long count, int threads) { return bandsFor(count, threads, kMinChunk); }

}  // namespace

VertexKey vertexKey(const float position[3])
{
    return {gridCoordinate(position[0]), gridCoordinate(position[1]), gridCoordinate(position[2])};
}

void vertexKeyCorner(const VertexKey& key, float out[3])
{
    // Gives the cell's lower corner, not the original position: key 1 becomes 0.0001.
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
    // usedBefore[b + 1] first holds band b's count, and the loop below turns these into running
    // totals. usedBefore[b] is then where band b writes, so keyed stays in vertex index order for
    // any band count.
    std::vector<int> usedBefore(size_t(vertexBands) + 1, 0);
    runBands(threads, vertexBands, [&](int b) {
        const BandRange r = bandRange(vertexCount, vertexBands, b);
        int count = 0;
        for (long long v = r.begin; v < r.end; ++v) count += used[size_t(v)].load(std::memory_order_relaxed);
        usedBefore[size_t(b) + 1] = count;
    });
    for (int b = 0; b < vertexBands; ++b) usedBefore[size_t(b) + 1] += usedBefore[size_t(b)];
    const int usedCount = usedBefore.back();
    std::unique_ptr<KeyedVertex[]> keyed(new KeyedVertex[size_t(usedCount)]);
    runBands(threads, vertexBands, [&](int b) {
        const BandRange r = bandRange(vertexCount, vertexBands, b);
        KeyedVertex* out = keyed.get() + usedBefore[size_t(b)];
        for (long long v = r.begin; v < r.end; ++v)
            if (used[size_t(v)].load(std::memory_order_relaxed)) *out++ = {vertexKey(positions + 3 * v), int(v)};
    });
    used.reset();
    std::unique_ptr<KeyedVertex[]> sorted(new KeyedVertex[size_t(usedCount)]);
    // sortByVertexKey gives the same key order for any thread count, and equal keys share one rank
    // however they are ordered, so the weld result does not depend on threads.
    sortByVertexKey(keyed.get(), usedCount, sorted.get(), threads);
    keyed.reset();

    // Ranks of the distinct keys: chunk by chunk, each chunk starting after the
    // distinct keys of the chunks before it.
    const int keyChunks = chunksFor(usedCount, threads);
    auto opensKey = [&sorted](long long i) { return i == 0 || !(sorted[i].key == sorted[i - 1].key); };
    std::vector<int> ranksBefore(size_t(keyChunks) + 1, 0);
    runBands(threads, keyChunks, [&](int c) {
        const BandRange r = bandRange(usedCount, keyChunks, c);
        int count = 0;
        for (long long i = r.begin; i < r.end; ++i) count += opensKey(i);
        ranksBefore[size_t(c) + 1] = count;
    });
    for (int c = 0; c < keyChunks; ++c) ranksBefore[size_t(c) + 1] += ranksBefore[size_t(c)];
    const int weldedCount = ranksBefore.back();
    cArray welded(tFloat, 3, weldedCount, 1);
    if (weldedCount > 0 && !welded.data) throw "remove_duplicated_vert: out of memory";
    WeldPoint* points = welded.ptr<WeldPoint>();
    std::unique_ptr<int[]> newIndex(new int[size_t(vertexCount)]);
    runBands(threads, keyChunks, [&](int c) {
        const BandRange r = bandRange(usedCount, keyChunks, c);
        // Starting one below ranksBefore[c] lets the first opened key take rank ranksBefore[c],
        // and a chunk starting inside a run keeps the previous chunk's last rank. Keys A A B | B C
        // give ranksBefore 0, 2, 3, and the second chunk maps B to 1 and C to 2.
        int rank = ranksBefore[size_t(c)] - 1;
        for (long long i = r.begin; i < r.end; ++i) {
            // Only the first vertex of each key writes its point, so each rank is written by one
            // thread.
            if (opensKey(i)) vertexKeyCorner(sorted[i].key, &points[++rank].x);
            // Unused vertices get no entry here and have no welded point.
            newIndex[size_t(sorted[i].vertex)] = rank;
        }
    });
    traceNamed(weldedCount, "rmap.mapV.size()");
    sorted.reset();

    runBands(threads, cornerChunks, [&](int c) {
        const BandRange r = bandRange(cornerCount, cornerChunks, c);
        // Corners passed the range check in the first pass, so each lookup reads an index written
        // above.
        for (long long i = r.begin; i < r.end; ++i) corners[i] = newIndex[size_t(corners[i])];
    });
    traceNamed(1, "1");
    traceNamed(2, "2");

    mesh.entries().erase("vert");
    mesh.add("vert", cArray(), true);
    cArray& replaced = mesh["vert"].rCa();
    // Swapping the fields hands the welded buffer to the new "vert" entry without copying it, and
    // welded leaves with the empty array's fields.
    std::swap(replaced.elemType, welded.elemType);
    std::swap(replaced.width, welded.width);
    std::swap(replaced.height, welded.height);
    std::swap(replaced.depth, welded.depth);
    std::swap(replaced.data, welded.data);
}

// Passes thread count 0 on to meshThreadCount.
void remove_duplicated_vert(cNameSpace& mesh) { remove_duplicated_vert(mesh, 0); }
