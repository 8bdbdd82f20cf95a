/*
 * Builds an sMesh from a record's "vert" and "verti" arrays. It copies the positions, drops
 * degenerate triangles, empties the record, removes vertices no triangle uses and builds the
 * vertex-to-triangle index.
 */
#include <cstdint>

#include "mesh_decimate.h"
#include "mesh_rows.h"
#include "trace.h"

sMesh::sMesh(varRef& mesh)
{
    TRACE("enter mesh");
    const TripleRows<float> vert = floatRows(mesh, "vert");
    const TripleRows<int> verti = intRows(mesh, "verti");
    const int n = vert.count;
    const int64_t cornerCount = int64_t(verti.count) * 3;
    // Every index is checked before any is used as a subscript, so an out-of-range index throws
    // and leaves the record untouched.
    for (int64_t i = 0; i < cornerCount; ++i)
        if (verti.data[i] < 0 || verti.data[i] >= n) throw "sMesh: index out of range";

    vertices.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const float* p = vert.data + 3 * size_t(i);
        vertices[size_t(i)] = {{p[0], p[1], p[2]}, false};
    }
    int DegenerateTris = 0;
    triangles.reserve(size_t(verti.count));
    for (int r = 0; r < verti.count; ++r) {
        const int* row = verti.data + 3 * size_t(r);
        if (row[0] == row[1] || row[1] == row[2] || row[0] == row[2]) {
            ++DegenerateTris;
            continue;
        }
        sTri t;
        for (int k = 0; k < 3; ++k) t.corner[k] = row[k];
        triangleNormal(vertices[size_t(row[0])].position, vertices[size_t(row[1])].position,
                       vertices[size_t(row[2])].position, t.normal);
        t.deleted = false;
        triangles.push_back(t);
    }
    mesh.rNs().clear();
    if (DegenerateTris > 0) TRACE(DegenerateTris);

    // Only vertices named by a kept triangle get 0; the rest stay -1 and keepVertices drops them.
    std::vector<int> newIndex(size_t(n), -1);
    for (const sTri& t : triangles)
        for (int c : t.corner) newIndex[size_t(c)] = 0;
    keepVertices(newIndex);
    linkTriangles();
}

sMesh::~sMesh() { TRACE("~sMesh "); }

void sMesh::keepVertices(std::vector<int>& newIndex)
{
    int kept = 0;
    // Kept vertices move down in order, so kept never passes i, and newIndex ends up mapping old
    // to new indices. Example: marks -1,0,0 become -1,0,1.
    for (size_t i = 0; i < vertices.size(); ++i) {
        if (newIndex[i] < 0) continue;
        newIndex[i] = kept;
        vertices[size_t(kept++)] = vertices[i];
    }
    vertices.resize(size_t(kept));
    for (sTri& t : triangles)
        for (int& c : t.corner) c = newIndex[size_t(c)];
}

void sMesh::linkTriangles()
{
    const size_t n = vertices.size();
    // A counting sort: corners are counted per vertex one slot ahead, and a prefix sum turns the
    // counts into starts. next then fills triOfVertex, so vertex v's triangles sit in
    // [triStart[v], triStart[v+1]) in ascending order.
    triStart.assign(n + 1, 0);
    for (const sTri& t : triangles)
        for (int c : t.corner) ++triStart[size_t(c) + 1];
    for (size_t v = 0; v < n; ++v) triStart[v + 1] += triStart[v];
    triOfVertex.resize(3 * triangles.size());
    std::vector<int> next(triStart.begin(), triStart.end() - 1);
    for (size_t i = 0; i < triangles.size(); ++i)
        for (int c : triangles[i].corner) triOfVertex[size_t(next[size_t(c)]++)] = int(i);
}
