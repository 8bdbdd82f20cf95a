/*
 * Computes the Hamilton product and builds quaternions from an axis and an angle for the
 * manipulators, storing components as x, y, z, w.
 */
#include <cmath>

#include "manipulator.h"

namespace nv {

quaternion operator*(const quaternion& a, const quaternion& b)
{
    quaternion r;
    r.x = a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y;
    r.y = a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z;
    r.z = a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x;
    r.w = a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z;
    return r;
}

quaternion quatFromAxisAngle(const vec3& axis, float angle)
{
    const float lengthSquared = axis.x * axis.x + axis.y * axis.y + axis.z * axis.z;
    if (lengthSquared == 0.0f) return quaternion{};
    const double half = 0.5 * angle;
    float s = static_cast<float>(std::sin(half));
    // Dividing by the axis length normalises the axis: axis (0, 0, 2) with angle pi gives (0, 0,
    // 1, cos(pi/2)). A unit-length axis skips the square root.
    if (lengthSquared != 1.0f) s = s / std::sqrt(lengthSquared);
    return quaternion{axis.x * s, axis.y * s, axis.z * s, static_cast<float>(std::cos(half))};
}

}  // namespace nv
