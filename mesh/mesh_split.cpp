/*
 * Splits the first mesh record into its connected triangle parts, using TriangleParts to find the
 * parts and gather each part's triangles. xr_split_objects_recreate keeps the vertex array in
 * record 0, which keeps the largest part's triangles, and appends "verti"-only records that index
 * that array. xr_split_objects instead gives each part its own renumbered "vert" and "verti" and
 * drops the original record. Both order parts largest first and ignore parts of three or fewer
 * triangles (recreate) or vertices (split).
 */
#include "mesh_split.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "mesh_rows.h"
#include "scope_timer.h"
#include "trace_named.h"
#include "triangle_parts.h"

namespace {

constexpr int kMaxRecords = 2000;

struct Part {
    int id;
    int size;
    int firstTriangle;
};

// Largest first; equal sizes in the reverse order of their first triangles
// (the order of the serial union-find's root ids).
void orderParts(std::vector<Part>& parts)
{
    std::sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) {
        return a.size != b.size ? a.size > b.size : a.firstTriangle > b.firstTriangle;
    });
}

// Slot k for parts[k], -1 for every other part.
std::vector<int> slotsOf(const std::vector<Part>& parts, int partCount)
{
    // Parts dropped for size or by the record limit get -1.
    std::vector<int> slot(size_t(partCount), -1);
    for (size_t k = 0; k < parts.size(); ++k) slot[size_t(parts[k].id)] = static_cast<int>(k);
    return slot;
}

varRef newRecord()
{
    varRef r;
    r.create(tNameSpace);
    return r;
}

// Adds an empty array under key and shapes it in place.
cArray& addArray(const varRef& record, const char* key, int elemType, int rows)
{
    record.add(key, cArray());
    cArray& a = record[key].rCa();
    a.create(elemType, 3, rows, 1);
    if (rows > 0 && !a.data) throw "mesh split: out of memory";
    return a;
}

void traceRecordCount(const varRef& root)
{
    traceNamed(root["meshes"].rNsa().size(), "root[\"meshes\"].rNsa().size()");
}

// The first record's vertices and triangles with the triangles' connected parts;
// "verti" is held here because the split may replace it in the record.
struct SplitInput {
    varRef record;
    varRef verti;
    TripleRows<float> vert;
    const int* triangles;
    int triangleCount;
    std::unique_ptr<TriangleParts> parts;
};

void readSplitInput(const varRef& record, const char* setCountLabel, int threads, SplitInput& in)
{
    in.record = record;
    in.vert = floatRows(record, "vert");
    in.verti = record["verti"];
    const TripleRows<int> faces = intRows(in.verti.rCa());
    in.triangles = faces.data;
    in.triangleCount = faces.count;
    {
        ScopeTimer timer("index count");
        in.parts = std::make_unique<TriangleParts>(in.triangles, in.triangleCount, in.vert.count, threads);
    }
    traceNamed(in.parts->setCount(), setCountLabel);
}

}  // namespace

void xr_split_objects_recreate(varRef& root, int threads)
{
    if (!root.exists("meshes")) return;
    ScopeTimer whole("xr_split_objects");
    cNameSpaceArray& meshes = root["meshes"].rNsa();
    if (meshes.size() == 0) return;
    SplitInput in;
    readSplitInput(meshes[0], "rSize", threads, in);
    varRef& record0 = in.record;
    const int* triangles = in.triangles;
    TriangleParts& split = *in.parts;

    std::vector<Part> parts;
    {
        ScopeTimer timer("split");
        for (int p = 0; p < split.partCount(); ++p)
            if (split.triangleCount(p) > 3) parts.push_back({p, split.triangleCount(p), split.firstTriangle(p)});
        orderParts(parts);
    }

    {
        ScopeTimer timer("recreate");
        if (!parts.empty()) {
            // Parts beyond the record limit are not kept.
            const size_t room = 1 + size_t(std::max(0, kMaxRecords - meshes.size()));
            if (parts.size() > room) parts.resize(room);

            std::vector<varRef> records;
            std::vector<int*> fill;
            // The largest part's triangles replace record 0's list, while its vertex array and
            // normals stay for all parts.
            record0.remove("verti");
            records.push_back(record0);
            fill.push_back(addArray(record0, "verti", tInt, parts[0].size).ptr<int>());
            for (size_t k = 1; k < parts.size(); ++k) {
                records.push_back(newRecord());
                fill.push_back(addArray(records.back(), "verti", tInt, parts[k].size).ptr<int>());
            }
            split.gather(slotsOf(parts, split.partCount()), [&](int slot, int i, int k) {
                // k is the triangle's place within its part; triangles are copied unchanged, so
                // they still index record 0's vertices.
                std::memcpy(fill[size_t(slot)] + 3 * size_t(k), triangles + 3 * size_t(i), 3 * sizeof(int));
            });
            // New records go after the existing ones, which are left in place.
            for (size_t k = 1; k < records.size(); ++k) meshes.push_back(records[k]);
        }
    }
    traceRecordCount(root);
}

void xr_split_objects(varRef& root, int threads)
{
    if (!root.exists("meshes")) return;
    ScopeTimer whole("xr_split_objects");
    cNameSpaceArray& meshes = root["meshes"].rNsa();
    if (meshes.size() == 0) return;
    SplitInput in;
    readSplitInput(meshes[0], "ciMamnager.size()", threads, in);
    const TripleRows<float>& vert = in.vert;
    const int vertexCount = vert.count;
    const int* triangles = in.triangles;
    TriangleParts& split = *in.parts;

    // Each used vertex belongs to exactly one part; walking the vertices in
    // index order numbers them within their part in their old relative order.
    std::vector<int> newIndex(static_cast<size_t>(vertexCount), -1);
    std::vector<int> vertexTotal(static_cast<size_t>(split.partCount()), 0);
    {
        ScopeTimer timer("split");
        for (int v = 0; v < vertexCount; ++v) {
            const int p = split.partOfVertex(v);
            // For example, vertices 2, 5 and 9 of part p become 0, 1 and 2; unused vertices keep
            // -1.
            if (p >= 0) newIndex[size_t(v)] = vertexTotal[size_t(p)]++;
        }
    }
    std::vector<Part> parts;
    {
        ScopeTimer timer("finish");
        for (int p = 0; p < split.partCount(); ++p)
            if (vertexTotal[size_t(p)] > 3) parts.push_back({p, vertexTotal[size_t(p)], split.firstTriangle(p)});
        orderParts(parts);
    }

    const std::vector<int> slotOfPart = slotsOf(parts, split.partCount());
    std::vector<float*> vertexFill;
    std::vector<int*> triangleFill;
    std::vector<varRef> records;
    for (const Part& part : parts) {
        records.push_back(newRecord());
        vertexFill.push_back(addArray(records.back(), "vert", tFloat, part.size).ptr<float>());
        triangleFill.push_back(addArray(records.back(), "verti", tInt, split.triangleCount(part.id)).ptr<int>());
    }
    const float* positions = vert.data;
    for (int v = 0; v < vertexCount; ++v) {
        const int p = split.partOfVertex(v);
        if (p < 0 || slotOfPart[size_t(p)] < 0) continue;
        std::memcpy(vertexFill[size_t(slotOfPart[size_t(p)])] + 3 * size_t(newIndex[size_t(v)]), positions + 3 * size_t(v),
                    3 * sizeof(float));
    }
    split.gather(slotOfPart, [&](int slot, int i, int k) {
        const int* t = triangles + 3 * size_t(i);
        int* out = triangleFill[size_t(slot)] + 3 * size_t(k);
        // Each corner is renumbered into its part's own vertex array.
        for (int j = 0; j < 3; ++j) out[j] = newIndex[size_t(t[j])];
    });
    for (const varRef& r : records) meshes.push_back(r);
    // The original record is removed only after its parts have been appended.
    meshes.items().erase(meshes.items().begin());
    traceRecordCount(root);
}

void xr_split_objects_recreate(varRef& root) { xr_split_objects_recreate(root, 0); }

void xr_split_objects(varRef& root) { xr_split_objects(root, 0); }
