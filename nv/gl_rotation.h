// The arguments of the GL calls that apply the examine camera: translations
// and a rotation in degrees about an axis, worked out without GL.
#pragma once

#include "nv_math.h"

namespace nv {

class ExamineManipulator;

struct GlRotation {
    float degrees = 0.0f;
    vec3 axis;
};

// The rotation of unit quaternion q as glRotatef takes it; inverse turns the
// other way. Axis (0, 0, 1) for a zero angle, (0, 0, 0) for a zero vector part.
GlRotation glRotationOf(const quaternion& q, bool inverse);

// translate(pan), translate(dolly), translate(center), rotate, translate(-center).
struct ExamineGlSteps {
    vec3 pan;
    vec3 dolly;
    vec3 center;
    GlRotation rotation;
};

ExamineGlSteps examineGlSteps(const ExamineManipulator& m);

}  // namespace nv
