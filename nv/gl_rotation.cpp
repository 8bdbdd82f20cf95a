#include "gl_rotation.h"

#include <algorithm>
#include <cmath>

#include "manipulator.h"

namespace nv {

namespace {

// The float just below the float nearest to pi.
constexpr float kHalfTurn = 3.1415925f;

}  // namespace

GlRotation glRotationOf(const quaternion& q, bool inverse)
{
    // A product of many steps may drift just past 1.
    const float angle = static_cast<float>(2.0 * std::acos(std::clamp(double(q.w), -1.0, 1.0)));
    GlRotation r;
    r.degrees = angle / (inverse ? -kHalfTurn : kHalfTurn) * 180.0f;
    if (angle == 0.0f) {
        r.axis = vec3{0.0f, 0.0f, 1.0f};
        return r;
    }
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    if (length > 0.0f) r.axis = vec3{q.x / length, q.y / length, q.z / length};
    return r;
}

ExamineGlSteps examineGlSteps(const ExamineManipulator& m)
{
    ExamineGlSteps s;
    s.pan = m.pan;
    s.dolly = m.dolly;
    s.center = m.center;
    s.rotation = glRotationOf(m.rotation, false);
    return s;
}

}  // namespace nv
