#include "trackball.h"

#include <algorithm>
#include <cmath>

#include "manipulator.h"

namespace nv {

namespace {

float length(const vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

vec3 normalized(const vec3& v)
{
    const float l = length(v);
    if (!(l > 0.0f)) return vec3{};
    return vec3{v.x / l, v.y / l, v.z / l};
}

// Window pixels about the centre, in radii when the radius is not 0.
vec3 onPlane(int x, int y, float radius)
{
    vec3 p{static_cast<float>(x), static_cast<float>(y), 0.0f};
    if (radius != 0.0f) {
        p.x /= radius;
        p.y /= radius;
    }
    return p;
}

// Lifts a plane point onto the trackball surface, as a unit direction.
vec3 lifted(vec3 p)
{
    const float l = length(p);
    p.z = static_cast<float>(std::pow(2.0, -0.5 * l));
    return normalized(p);
}

}  // namespace

quaternion trackballRotation(const TrackballMove& m, float rotateSpeed)
{
    const float radius = std::min(m.width, m.height) * 0.5f;
    const vec3 previous = lifted(
        onPlane((m.lastX - m.deltaX) - m.width / 2, (m.height - m.lastY - m.deltaY) - m.height / 2, radius));
    const vec3 current = lifted(onPlane(m.lastX - m.width / 2, (m.height - m.lastY) - m.height / 2, radius));

    const vec3 axis = normalized(vec3{previous.y * current.z - previous.z * current.y,
                                      previous.z * current.x - previous.x * current.z,
                                      previous.x * current.y - previous.y * current.x});
    // Two nearly equal unit vectors can round to a product just above 1.
    const float cosine = previous.x * current.x + previous.y * current.y + previous.z * current.z;
    const float angle = rotateSpeed * std::acos(std::clamp(cosine, -1.0f, 1.0f));
    return quatFromAxisAngle(axis, angle);
}

}  // namespace nv
