/*
 * Maps mouse drags to an examine camera. Each binding (rotate, dolly, pan) turns its mode on while
 * its button is held. motion records the pixel delta, and update applies that delta to the
 * rotation, dolly or pan. idle applies the last incremental rotation again each time it runs, so a
 * drag can leave the view spinning. getTransform composes the state into one matrix, and
 * applyTransform composes it into GL calls.
 */
#include <cmath>

#include "camera_backend.h"
#include "manipulator.h"
#include "trackball.h"

namespace nv {

void Manipulator::reshape(int w, int h)
{
    width = w;
    height = h;
}

namespace {

// Press with the binding's button and modifier starts the mode; any release of
// the button ends it.
void bindingEvent(ExamineManipulator& m, bool& mode, int bindButton, int bindModifier, int button, int modifier,
                  bool isDown, int x, int y)
{
    // A release is handled whatever the modifier, so changing modifiers mid-drag still ends the
    // mode.
    if (button != bindButton) return;
    if (isDown) {
        if (modifier != bindModifier) return;
        mode = true;
        m.lastX = x;
        m.lastY = y;
        m.deltaX = 0;
        m.deltaY = 0;
        return;
    }
    // A release without motion since the last step stops a spin.
    if (m.deltaX == 0 && m.deltaY == 0) m.update();
    mode = false;
    m.deltaX = 0;
    m.deltaY = 0;
}

}  // namespace

void ExamineManipulator::mouse(int button, int modifier, bool isDown, int x, int y)
{
    bindingEvent(*this, rotating, rotateButton, rotateModifier, button, modifier, isDown, x, y);
    bindingEvent(*this, dollying, dollyButton, dollyModifier, button, modifier, isDown, x, y);
    bindingEvent(*this, panning, panButton, panModifier, button, modifier, isDown, x, y);
}

void ExamineManipulator::motion(int x, int y)
{
    if (!rotating && !dollying && !panning) return;
    deltaX = x - lastX;
    lastX = x;
    // Moving the pointer to a smaller y gives a positive deltaY: going from y 100 to 90 gives
    // deltaY 10.
    deltaY = lastY - y;
    lastY = y;
    update();
}

// Left-multiplies, as update does, so a spin repeats the last drag step on every idle call.
void ExamineManipulator::idle() { rotation = incrementalRotation * rotation; }

void ExamineManipulator::update()
{
    if (rotating) {
        incrementalRotation = trackballRotation(TrackballMove{width, height, lastX, lastY, deltaX, deltaY}, rotateSpeed);
        rotation = incrementalRotation * rotation;
    }
    // Dolly moves along z only. With deltaY 10 and dollySpeed 0.01, dolly.z drops by 0.1.
    if (dollying) dolly.z -= dollySpeed * deltaY;
    if (panning) {
        pan.x += panSpeed * deltaX;
        pan.y += panSpeed * deltaY;
    }
}

void ExamineManipulator::applyTransform() { multiplyGlMatrix(examineGlSteps(*this)); }

matrix4 ExamineManipulator::getTransform()
{
    const quaternion& q = rotation;
    const float norm = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // Scaling by 2/|q|^2 keeps a drifted, non-unit quaternion a rotation. A zero quaternion makes
    // s 0, which leaves the 3x3 part as identity.
    const float s = norm == 0.0f ? 0.0f : 2.0f / norm;
    matrix4 m;
    m(0, 0) = 1.0f - s * (q.y * q.y + q.z * q.z);
    m(0, 1) = s * (q.x * q.y - q.w * q.z);
    m(0, 2) = s * (q.x * q.z + q.w * q.y);
    m(1, 0) = s * (q.x * q.y + q.w * q.z);
    m(1, 1) = 1.0f - s * (q.x * q.x + q.z * q.z);
    m(1, 2) = s * (q.y * q.z - q.w * q.x);
    m(2, 0) = s * (q.x * q.z - q.w * q.y);
    m(2, 1) = s * (q.y * q.z + q.w * q.x);
    m(2, 2) = 1.0f - s * (q.x * q.x + q.y * q.y);
    // T(pan) T(dolly) T(center) R T(-center): the translation is
    // pan + dolly + center - R center.
    const float c[3] = {center.x, center.y, center.z};
    const float shift[3] = {pan.x + dolly.x + center.x, pan.y + dolly.y + center.y, pan.z + dolly.z + center.z};
    // With no rotation the 3x3 part is identity, so this column reduces to pan + dolly.
    for (int r = 0; r < 3; ++r) m(r, 3) = shift[r] - (m(r, 0) * c[0] + m(r, 1) * c[1] + m(r, 2) * c[2]);
    return m;
}

}  // namespace nv
