#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "mesh_pick.h"
#include "mesh_sets.h"
#include "mesh_storage.h"
#include "parallel_bands.h"
#include "ray_triangle.h"
#include "shared_vertices.h"

namespace {

// Records of this many indices or more test only triangles near the ray.
constexpr int kAllTrianglesBelow = 65000;
constexpr float kBoxDiagonal = 1.4142135f;
// Near scans of large records run on up to this many threads, in blocks of triangles.
constexpr int kBlock = 32768;

struct Ray {
    Vec3f origin;
    Vec3f direction;   // from the start depth to the far plane, not unit
    float inverseLength;
    float nearLimit;   // squared |(p - origin) x direction| within 10 units of the line
    int facing;
};

struct NearestHit {
    const MeshStorage* store;
    double depth = 2.0;  // window depth of the best hit so far
    bool found = false;
    float point[3] = {0, 0, 0};
};

bool accepted(int side, int facing)
{
    if (side == 0) return false;
    if (facing == 1) return side == 1;
    if (facing == 2) return side == -1;
    return true;
}

// Tests one triangle in full; true when it became the nearest hit.
bool pickTriangle(const Ray& ray, const float* v, const Vec3f& P, int b, int c, NearestHit& nearest)
{
    float hit[3];
    const int side = rayTriangle(P, Vec3f(v + 3 * size_t(b)), Vec3f(v + 3 * size_t(c)), ray.origin, ray.direction, hit);
    if (!accepted(side, ray.facing)) return false;
    double wx, wy, wz;
    const MeshStorage& s = *nearest.store;
    if (!gluProject(hit[0], hit[1], hit[2], s.modelMatrix, s.projMatrix, s.viewport, &wx, &wy, &wz)) return false;
    if (!(wz < nearest.depth)) return false;
    nearest.depth = wz;
    nearest.found = true;
    for (int k = 0; k < 3; ++k) nearest.point[k] = hit[k];
    return true;
}

// Triangles [begin, end) of a large record whose first corner lies within 10
// units of the ray's line, each tested in full.
void pickNearTriangles(const Ray& ray, const int* triangles, int begin, int end, const SharedVertices& vertices,
                       NearestHit& nearest)
{
    const float* v = vertices.rows().data;
    const Vec3f o = ray.origin, d = ray.direction;
    const int* t = triangles + 3 * size_t(begin);
    for (int i = begin; i < end; ++i, t += 3) {
        if (!vertices.holds(t[0])) continue;
        const Vec3f P(v + 3 * size_t(t[0]));
        const Vec3f off = cross(P - o, d);
        if (!(dot(off, off) < ray.nearLimit)) continue;
        if (vertices.holds(t[1]) && vertices.holds(t[2])) pickTriangle(ray, v, P, t[1], t[2], nearest);
    }
}

// The near scan of a large record in blocks that the calling thread and its
// helpers take in turn. Each block
// keeps its first nearest hit; taking the blocks in order with the same strict
// comparison gives the hit a single pass would find.
bool pickNearTrianglesInParallel(const Ray& ray, const TripleRows<int>& triangles, const SharedVertices& vertices,
                                 NearestHit& nearest)
{
    const int n = triangles.count;
    const int blocks = int((int64_t(n) + kBlock - 1) / kBlock);
    std::vector<NearestHit> found(size_t(blocks), nearest);
    runBands(meshThreadCount(0), blocks, [&](int b) {
        pickNearTriangles(ray, triangles.data, b * kBlock, int(std::min<int64_t>(n, int64_t(b + 1) * kBlock)), vertices,
                          found[size_t(b)]);
    });
    bool improved = false;
    for (const NearestHit& hit : found)
        if (hit.found && hit.depth < nearest.depth) {
            nearest = hit;
            improved = true;
        }
    return improved;
}

// Tests the triangles of one record; true when one of them became the nearest hit.
bool pickTriangles(const Ray& ray, const TripleRows<int>& triangles, const SharedVertices& vertices,
                   NearestHit& nearest)
{
    if (3 * int64_t(triangles.count) >= kAllTrianglesBelow)
        return pickNearTrianglesInParallel(ray, triangles, vertices, nearest);
    const float* v = vertices.rows().data;
    const int* t = triangles.data;
    bool improved = false;
    for (int i = 0; i < triangles.count; ++i, t += 3)
        if (vertices.holds(t[0]) && vertices.holds(t[1]) && vertices.holds(t[2]))
            improved |= pickTriangle(ray, v, Vec3f(v + 3 * size_t(t[0])), t[1], t[2], nearest);
    return improved;
}

bool closeToRay(const Ray& ray, const varRef& record)
{
    const Vec3f centre(record["centerX"].rFloat(), record["centerY"].rFloat(), record["centerZ"].rFloat());
    const Vec3f off = cross(centre - ray.origin, ray.direction);
    const float distance = std::sqrt(dot(off, off)) * ray.inverseLength;
    return record["maxSize"].rFloat() * kBoxDiagonal > distance;
}

}  // namespace

int pickMesh(MeshStorage& store, double x, double y, int facing, float depth)
{
    try {
        if (!store.root.exists("meshes")) return -1;
        const cNameSpaceArray& meshes = store.root["meshes"].rNsa();
        if (meshes.size() == 0) return -1;

        const double wy = store.viewport[3] - y;
        double a[3], b[3];
        if (!gluUnProject(x, wy, depth, store.modelMatrix, store.projMatrix, store.viewport, &a[0], &a[1], &a[2]) ||
            !gluUnProject(x, wy, 1.0, store.modelMatrix, store.projMatrix, store.viewport, &b[0], &b[1], &b[2]))
            return -1;  // the saved matrices cannot be inverted
        Ray ray;
        ray.origin = Vec3f(float(a[0]), float(a[1]), float(a[2]));
        ray.direction = Vec3f(float(b[0]), float(b[1]), float(b[2])) - ray.origin;
        const float lengthSquared = dot(ray.direction, ray.direction);
        ray.inverseLength = 1.0f / std::sqrt(lengthSquared);
        ray.nearLimit = lengthSquared * 100.0f;
        ray.facing = facing;

        NearestHit nearest;
        nearest.store = &store;
        int result = -1;
        SharedVertices vertices(store.root);
        for (int i = 0; i < meshes.size(); ++i) {
            const varRef& record = meshes[i];
            vertices.visit(record);
            if (!isShown(record, store.junkView) || !closeToRay(ray, record)) continue;
            if (pickTriangles(ray, intRows(record, "verti"), vertices, nearest)) {
                result = i;
                for (int k = 0; k < 3; ++k) store.hitPoint[k] = nearest.point[k];
            }
        }
        return result;
    } catch (...) {
        return -1;
    }
}
