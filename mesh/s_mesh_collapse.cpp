#include <algorithm>

#include "mesh_decimate.h"
#include "trace.h"

namespace {

float squaredDistance(const float a[3], const float b[3])
{
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

}  // namespace

// Each marked vertex, in list order, moves onto its nearest neighbour; its
// neighbours are unmarked first, so no two adjacent vertices collapse in one pass.
int sMesh::collapseMarked()
{
    int deleted = 0;
    std::vector<int> neighbours;
    for (size_t v = 0; v < vertices.size(); ++v) {
        sVertex& vertex = vertices[v];
        if (!vertex.marked) continue;
        const int* first = triOfVertex.data() + triStart[v];
        const int* last = triOfVertex.data() + triStart[v + 1];
        neighbours.clear();
        for (const int* p = first; p != last; ++p) {
            const sTri& t = triangles[size_t(*p)];
            if (t.deleted) vertex.marked = false;
            for (int c : t.corner)
                if (c != int(v)) neighbours.push_back(c);
        }
        // Ascending index, so of equally near neighbours the lowest index wins.
        std::sort(neighbours.begin(), neighbours.end());
        neighbours.erase(std::unique(neighbours.begin(), neighbours.end()), neighbours.end());

        float nearest = 1e30f;
        int target = -1;
        for (int u : neighbours) {
            vertices[size_t(u)].marked = false;
            const float d = squaredDistance(vertex.position, vertices[size_t(u)].position);
            if (d < nearest) {
                nearest = d;
                target = u;
            }
        }
        if (target < 0) {
            vertex.marked = false;  // nothing to move onto: the vertex stays
            continue;
        }
        if (nearest == 0) TRACE("zero dist!!");
        if (!vertex.marked) continue;

        for (const int* p = first; p != last; ++p) {
            sTri& t = triangles[size_t(*p)];
            bool hadTarget = false;
            for (int& c : t.corner) {
                if (c == target) hadTarget = true;
                if (c == int(v)) c = target;
            }
            // A surviving triangle got the moved corner: its normal is made anew
            // so that a later marking pass sees its current shape, not a stale one.
            if (hadTarget)
                t.deleted = true;
            else
                triangleNormal(vertices[size_t(t.corner[0])].position, vertices[size_t(t.corner[1])].position,
                               vertices[size_t(t.corner[2])].position, t.normal);
        }
        ++deleted;
    }
    return deleted;
}

void sMesh::compact(int deleted)
{
    const size_t vertexCount = vertices.size();
    TRACE(vertexCount);
    TRACE(deleted);
    triangles.erase(std::remove_if(triangles.begin(), triangles.end(), [](const sTri& t) { return t.deleted; }),
                    triangles.end());
    std::vector<int> newIndex(vertexCount);
    for (size_t i = 0; i < vertexCount; ++i) newIndex[i] = vertices[i].marked ? -1 : 0;
    keepVertices(newIndex);
    linkTriangles();
}

void sMesh::traceOutOfRangeCorners() const
{
    const int last = int(vertices.size()) - 1;
    for (const sTri& t : triangles)
        for (int c : t.corner)
            if (c > last) TRACE("outsize");
}
