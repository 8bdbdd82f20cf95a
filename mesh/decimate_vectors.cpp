/*
 * Vector helpers: a unit face normal from the cross product (a - b) x (b - c), which points the
 * same way as (b - a) x (c - a), and the cosine of the angle at corner a.
 */
#include "mesh_decimate.h"

#include "vertex_normals.h"

void normalizeClamped(float v[3]) { normalizeVector(v); }

void triangleNormal(const float a[3], const float b[3], const float c[3], float out[3])
{
    const float u[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    const float w[3] = {b[0] - c[0], b[1] - c[1], b[2] - c[2]};
    out[0] = u[1] * w[2] - u[2] * w[1];
    out[1] = u[2] * w[0] - u[0] * w[2];
    out[2] = u[0] * w[1] - u[1] * w[0];
    normalizeClamped(out);
}

float cornerCosine(const float a[3], const float b[3], const float c[3])
{
    float fromB[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    float fromC[3] = {a[0] - c[0], a[1] - c[1], a[2] - c[2]};
    normalizeClamped(fromB);
    normalizeClamped(fromC);
    // The dot product of two unit vectors from b and from c toward a: 1 when they point the same
    // way, -1 when opposite.
    return fromB[0] * fromC[0] + fromB[1] * fromC[1] + fromB[2] * fromC[2];
}
