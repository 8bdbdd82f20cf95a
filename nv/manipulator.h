// Camera manipulators: mouse input turned into a model-view transform. The
// examine camera is a trackball about a centre, a dolly along the viewing
// axis and a pan in the view plane, each bound to a button and a modifier.
#pragma once

#include "nv_math.h"

namespace nv {

enum MouseButton {
    MouseButtonLeft = 1,
    MouseButtonMiddle = 2,
    MouseButtonRight = 4,
};

enum Modifier {
    ModifierNone = 0,
    ModifierShift = 1,
    ModifierCtrl = 2,
    ModifierAlt = 3,
};

// a (x) b: the rotation b acts first.
quaternion operator*(const quaternion& a, const quaternion& b);

// Rotation by angle (radians) about axis; the identity for a zero axis.
quaternion quatFromAxisAngle(const vec3& axis, float angle);

class Manipulator {
public:
    virtual ~Manipulator() = default;
    virtual void reshape(int w, int h);
    // Positions in window pixels, y downward.
    virtual void mouse(int button, int modifier, bool isDown, int x, int y) = 0;
    virtual void motion(int x, int y) = 0;
    virtual void idle() = 0;
    virtual void update() = 0;
    // Multiplies the current GL matrix by the transform.
    virtual void applyTransform() = 0;
    virtual matrix4 getTransform() = 0;

    int width = 0;
    int height = 0;
};

class ExamineManipulator : public Manipulator {
public:
    void mouse(int button, int modifier, bool isDown, int x, int y) override;
    void motion(int x, int y) override;
    void idle() override;
    void update() override;
    void applyTransform() override;
    matrix4 getTransform() override;

    // Multiplies the current GL matrix by the inverse of the rotation.
    void applyInverseRotation();

    int lastX = 0;
    int lastY = 0;
    int deltaX = 0;
    int deltaY = 0;  // positive for upward motion
    int rotateButton = MouseButtonLeft;
    int dollyButton = MouseButtonRight;
    int panButton = MouseButtonMiddle;
    int rotateModifier = ModifierNone;
    int dollyModifier = ModifierNone;
    int panModifier = ModifierNone;
    bool rotating = false;
    bool dollying = false;
    bool panning = false;
    quaternion rotation{0.0f, 1.0f, 0.0f, 0.0f};  // a half turn about y
    vec3 pan;
    vec3 dolly;
    float rotateSpeed = 1.0f;
    float dollySpeed = 0.01f;
    float panSpeed = 0.01f;
    quaternion incrementalRotation;
    vec3 center;
};

}  // namespace nv
