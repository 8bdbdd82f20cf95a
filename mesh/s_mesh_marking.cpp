/*
 * Marks vertices for collapse by one of two tests and runs a decimation pass: marking, then
 * collapseMarked, then compact. compact rebuilds the vertex-to-triangle index that the next
 * marking reads.
 */
#include <algorithm>

#include "mesh_decimate.h"
#include "trace.h"

// Marks the vertices whose triangle normals scatter less than threshold around
// their mean (three or more triangles) and every vertex with a single triangle.
void sMesh::markByWeight(float threshold)
{
    float maxSumm = 0;
    float minSumm = 100000.0f;
    for (size_t v = 0; v < vertices.size(); ++v) {
        sVertex& vertex = vertices[v];
        vertex.marked = false;
        const int* first = triOfVertex.data() + triStart[v];
        const int* last = triOfVertex.data() + triStart[v + 1];
        const int k = int(last - first);
        float mean[3] = {0, 0, 0};
        for (const int* p = first; p != last; ++p)
            for (int a = 0; a < 3; ++a) mean[a] += triangles[size_t(*p)].normal[a];
        // The summed normal goes through normalizeClamped, and s then adds up each triangle
        // normal's squared distance from it.
        normalizeClamped(mean);
        float s = 0;
        for (const int* p = first; p != last; ++p) {
            const float* n = triangles[size_t(*p)].normal;
            const float d[3] = {n[0] - mean[0], n[1] - mean[1], n[2] - mean[2]};
            s += d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        }
        // A vertex with exactly two triangles is never marked. s is averaged over k only when k >=
        // 3, and only those averages feed the traced min and max.
        if (k == 0) {
            TRACE("unrefernced vertex!!");
        } else if (k == 1) {
            vertex.marked = true;
            TRACE(" degraded tri vertex!!");
        } else if (k >= 3) {
            s /= float(k);
            minSumm = std::min(minSumm, s);
            maxSumm = std::max(maxSumm, s);
            vertex.marked = s < threshold;
        }
    }
    TRACE(maxSumm);
    TRACE(minSumm);
}

// Marks the vertices with a corner angle whose cosine is below threshold.
void sMesh::markByAngle(float threshold)
{
    for (size_t v = 0; v < vertices.size(); ++v) {
        sVertex& vertex = vertices[v];
        vertex.marked = false;
        for (int i = triStart[v]; i < triStart[v + 1]; ++i) {
            const sTri& t = triangles[size_t(triOfVertex[size_t(i)])];
            if (t.deleted) vertex.marked = false;
            // The other two corners are taken in cyclic order after v, so the cosine measured is
            // that of the angle at v.
            const int at = t.corner[0] == int(v) ? 0 : t.corner[1] == int(v) ? 1 : 2;
            const float* p = vertices[size_t(t.corner[(at + 1) % 3])].position;
            const float* q = vertices[size_t(t.corner[(at + 2) % 3])].position;
            // A single corner angle below the threshold is enough to mark v.
            if (cornerCosine(vertex.position, p, q) < threshold) vertex.marked = true;
        }
    }
}

int sMesh::reduceByWeight(float threshold)
{
    TRACE("GO weight");
    markByWeight(threshold);
    // collapseMarked acts on the marks set just before it. compact must follow so that the
    // triangles and vertex links match the shrunk vertex list before any further pass.
    const int deleted = collapseMarked();
    compact(deleted);
    traceOutOfRangeCorners();
    return deleted;
}

int sMesh::reduceByAngle(float threshold)
{
    TRACE("GO ANGLE");
    markByAngle(threshold);
    const int deleted = collapseMarked();
    compact(deleted);
    TRACE(deleted);
    return deleted;
}
