#include <GL/glu.h>

#include <cmath>
#include <cstdint>

#include "mesh_pick.h"
#include "mesh_sets.h"
#include "mesh_storage.h"
#include "ray_triangle.h"
#include "shared_vertices.h"

namespace {

// Records of this many indices or more test only triangles near the ray.
constexpr int kAllTrianglesBelow = 65000;
constexpr float kBoxDiagonal = 1.4142135f;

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

// Tests the triangles of one record; true when one of them became the nearest hit.
bool pickTriangles(const Ray& ray, const TripleRows<int>& triangles, const SharedVertices& vertices,
                   NearestHit& nearest)
{
    const bool nearOnly = 3 * int64_t(triangles.count) >= kAllTrianglesBelow;
    const float* v = vertices.rows().data;
    const int* t = triangles.data;
    bool improved = false;
    for (int i = 0; i < triangles.count; ++i, t += 3) {
        if (!vertices.holds(t[0]) || !vertices.holds(t[1]) || !vertices.holds(t[2])) continue;
        const Vec3f P(v + 3 * size_t(t[0]));
        if (nearOnly) {
            const Vec3f off = cross(P - ray.origin, ray.direction);
            if (!(dot(off, off) < ray.nearLimit)) continue;
        }
        float hit[3];
        const int side =
            rayTriangle(P, Vec3f(v + 3 * size_t(t[1])), Vec3f(v + 3 * size_t(t[2])), ray.origin, ray.direction, hit);
        if (!accepted(side, ray.facing)) continue;
        double wx, wy, wz;
        const MeshStorage& s = *nearest.store;
        if (!gluProject(hit[0], hit[1], hit[2], s.modelMatrix, s.projMatrix, s.viewport, &wx, &wy, &wz)) continue;
        if (wz < nearest.depth) {
            nearest.depth = wz;
            nearest.found = true;
            for (int k = 0; k < 3; ++k) nearest.point[k] = hit[k];
            improved = true;
        }
    }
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
