// The ray-triangle test on small float vectors, inline for the picking loop.
#pragma once

struct Vec3f {
    float x = 0, y = 0, z = 0;
    Vec3f() = default;
    Vec3f(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    explicit Vec3f(const float p[3]) : x(p[0]), y(p[1]), z(p[2]) {}
};

inline Vec3f operator-(const Vec3f& a, const Vec3f& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline float dot(const Vec3f& a, const Vec3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3f cross(const Vec3f& a, const Vec3f& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// +1 when the ray o + t d (t >= 0) meets the triangle's back side, -1 its front
// side, 0 no hit. The normal is (Q - P) x (R - Q); points on an edge are inside.
// hit receives the point on the triangle's plane once t >= 0 is known.
inline int rayTriangle(const Vec3f& P, const Vec3f& Q, const Vec3f& R, const Vec3f& o, const Vec3f& d, float hit[3])
{
    const Vec3f n = cross(Q - P, R - Q);
    const float den = dot(n, d);
    if (den == 0.0f) return 0;
    const float t = -dot(n, o - P) / den;
    if (t < 0.0f) return 0;
    const Vec3f h{o.x + t * d.x, o.y + t * d.y, o.z + t * d.z};
    hit[0] = h.x;
    hit[1] = h.y;
    hit[2] = h.z;
    const bool s0 = dot(n, cross(Q - P, h - P)) >= 0.0f;
    const bool s1 = dot(n, cross(R - Q, h - Q)) >= 0.0f;
    if (s1 != s0) return 0;
    const bool s2 = dot(n, cross(P - R, h - R)) >= 0.0f;  // sameSide(R, P, hit, n)
    if (s2 != s0) return 0;
    return den < 0.0f ? -1 : 1;
}
