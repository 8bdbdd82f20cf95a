#include "mesh_split.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "mesh_rows.h"
#include "scope_timer.h"
#include "trace_named.h"
#include "triangle_sets.h"

namespace {

constexpr int kMaxRecords = 2000;

struct Part {
    int rootId;
    int size;
};

// Largest first; equal sizes in descending root id.
void orderParts(std::vector<Part>& parts)
{
    std::sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) {
        return a.size != b.size ? a.size > b.size : a.rootId > b.rootId;
    });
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

// The first record's vertices and triangles with the triangles' connected sets;
// "verti" is held here because the split may replace it in the record.
struct SplitInput {
    varRef record;
    varRef verti;
    TripleRows<float> vert;
    const int* triangles;
    int triangleCount;
    TriangleSets sets;
};

void readSplitInput(const varRef& record, const char* setCountLabel, SplitInput& in)
{
    in.record = record;
    in.vert = floatRows(record, "vert");
    in.verti = record["verti"];
    const TripleRows<int> faces = intRows(in.verti.rCa());
    in.triangles = faces.data;
    in.triangleCount = faces.count;
    {
        ScopeTimer timer("index count");
        in.sets.build(in.triangles, in.triangleCount, in.vert.count);
    }
    traceNamed(in.sets.setCount, setCountLabel);
}

}  // namespace

void xr_split_objects_recreate(varRef& root)
{
    if (!root.exists("meshes")) return;
    ScopeTimer whole("xr_split_objects");
    cNameSpaceArray& meshes = root["meshes"].rNsa();
    if (meshes.size() == 0) return;
    SplitInput in;
    readSplitInput(meshes[0], "rSize", in);
    varRef& record0 = in.record;
    const int triangleCount = in.triangleCount;
    const int* triangles = in.triangles;
    TriangleSets& sets = in.sets;

    std::vector<int> partOfTriangle(static_cast<size_t>(triangleCount));
    std::vector<Part> parts;
    {
        ScopeTimer timer("split");
        std::vector<int> sizeOfRoot(static_cast<size_t>(sets.setCount), 0);
        for (int i = 0; i < triangleCount; ++i) {
            const int r = sets.rootOfVertex(triangles[3 * size_t(i)]);
            partOfTriangle[size_t(i)] = r;
            ++sizeOfRoot[size_t(r)];
        }
        for (int r = 0; r < sets.setCount; ++r)
            if (sizeOfRoot[size_t(r)] > 3) parts.push_back({r, sizeOfRoot[size_t(r)]});
        sets = TriangleSets();
    }
    orderParts(parts);

    {
        ScopeTimer timer("recreate");
        if (!parts.empty()) {
            // Parts beyond the record limit are not kept.
            const size_t room = 1 + size_t(std::max(0, kMaxRecords - meshes.size()));
            if (parts.size() > room) parts.resize(room);

            std::vector<int> slotOfRoot;
            int maxRoot = 0;
            for (const Part& p : parts) maxRoot = std::max(maxRoot, p.rootId);
            slotOfRoot.assign(size_t(maxRoot) + 1, -1);
            for (size_t k = 0; k < parts.size(); ++k) slotOfRoot[size_t(parts[k].rootId)] = static_cast<int>(k);

            std::vector<varRef> records;
            std::vector<int*> fill;
            record0.remove("verti");
            records.push_back(record0);
            fill.push_back(addArray(record0, "verti", tInt, parts[0].size).ptr<int>());
            for (size_t k = 1; k < parts.size(); ++k) {
                records.push_back(newRecord());
                fill.push_back(addArray(records.back(), "verti", tInt, parts[k].size).ptr<int>());
            }
            for (int i = 0; i < triangleCount; ++i) {
                const int r = partOfTriangle[size_t(i)];
                if (r > maxRoot) continue;
                const int slot = slotOfRoot[size_t(r)];
                if (slot < 0) continue;
                int*& out = fill[size_t(slot)];
                std::memcpy(out, triangles + 3 * size_t(i), 3 * sizeof(int));
                out += 3;
            }
            for (size_t k = 1; k < records.size(); ++k) meshes.push_back(records[k]);
        }
    }
    traceRecordCount(root);
}

void xr_split_objects(varRef& root)
{
    if (!root.exists("meshes")) return;
    ScopeTimer whole("xr_split_objects");
    cNameSpaceArray& meshes = root["meshes"].rNsa();
    if (meshes.size() == 0) return;
    SplitInput in;
    readSplitInput(meshes[0], "ciMamnager.size()", in);
    const TripleRows<float>& vert = in.vert;
    const int vertexCount = vert.count;
    const int triangleCount = in.triangleCount;
    const int* triangles = in.triangles;
    TriangleSets& sets = in.sets;

    // Each used vertex belongs to exactly one part; walking the vertices in
    // index order numbers them within their part in their old relative order.
    std::vector<int> newIndex(static_cast<size_t>(vertexCount), -1);
    std::vector<int> vertexTotal(static_cast<size_t>(sets.setCount), 0);
    std::vector<int> triangleTotal(static_cast<size_t>(sets.setCount), 0);
    {
        ScopeTimer timer("split");
        for (int i = 0; i < triangleCount; ++i) ++triangleTotal[size_t(sets.rootOfVertex(triangles[3 * size_t(i)]))];
    }
    std::vector<Part> parts;
    {
        ScopeTimer timer("finish");
        for (int v = 0; v < vertexCount; ++v)
            if (sets.vertexSet[size_t(v)] >= 0) newIndex[size_t(v)] = vertexTotal[size_t(sets.rootOfVertex(v))]++;
        for (int r = 0; r < sets.setCount; ++r)
            if (vertexTotal[size_t(r)] > 3) parts.push_back({r, vertexTotal[size_t(r)]});
    }
    orderParts(parts);

    std::vector<int> slotOfRoot(static_cast<size_t>(sets.setCount), -1);
    std::vector<float*> vertexFill;
    std::vector<int*> triangleFill;
    std::vector<varRef> records;
    for (size_t k = 0; k < parts.size(); ++k) {
        slotOfRoot[size_t(parts[k].rootId)] = static_cast<int>(k);
        records.push_back(newRecord());
        vertexFill.push_back(addArray(records.back(), "vert", tFloat, parts[k].size).ptr<float>());
        triangleFill.push_back(addArray(records.back(), "verti", tInt, triangleTotal[size_t(parts[k].rootId)]).ptr<int>());
    }
    const float* positions = vert.data;
    for (int v = 0; v < vertexCount; ++v) {
        if (sets.vertexSet[size_t(v)] < 0) continue;
        const int slot = slotOfRoot[size_t(sets.rootOfVertex(v))];
        if (slot < 0) continue;
        std::memcpy(vertexFill[size_t(slot)] + 3 * size_t(newIndex[size_t(v)]), positions + 3 * size_t(v),
                    3 * sizeof(float));
    }
    for (int i = 0; i < triangleCount; ++i) {
        const int* t = triangles + 3 * size_t(i);
        const int slot = slotOfRoot[size_t(sets.rootOfVertex(t[0]))];
        if (slot < 0) continue;
        int*& out = triangleFill[size_t(slot)];
        for (int k = 0; k < 3; ++k) *out++ = newIndex[size_t(t[k])];
    }
    for (const varRef& r : records) meshes.push_back(r);
    meshes.items().erase(meshes.items().begin());
    traceRecordCount(root);
}
