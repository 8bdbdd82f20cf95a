/*
 * Wrappers over the inline rayTriangle: sameSide returns 1 when p2 lies on the side of edge p0-p1
 * that n faces, and intersectRayTriangle takes raw float arrays.
 */
#include "ray_triangle.h"

#include "mesh_pick.h"

int sameSide(const float p0[3], const float p1[3], const float p2[3], const float n[3])
{
    return dot(Vec3f(n), cross(Vec3f(p1) - Vec3f(p0), Vec3f(p2) - Vec3f(p0))) >= 0.0f ? 1 : 0;
}

int intersectRayTriangle(const float P[3], const float Q[3], const float R[3], const float origin[3],
                         const float direction[3], float hit[3])
{
    return rayTriangle(Vec3f(P), Vec3f(Q), Vec3f(R), Vec3f(origin), Vec3f(direction), hit);
}
