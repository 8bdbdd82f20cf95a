/*
 * Adapts GLUT's mouse callbacks to a Manipulator. GLUT button numbers become button masks, GLUT
 * modifier bits become one modifier code, and state 0 (GLUT_DOWN) becomes isDown true. Every
 * method forwards to target and does nothing while target is null; getTransform then returns a
 * default-constructed matrix.
 */
#include "glut_manipulator.h"

#include "camera_backend.h"

namespace nv {

int glutButtonMask(int glutButton)
{
    static const int kMasks[3] = {MouseButtonLeft, MouseButtonMiddle, MouseButtonRight};
    // Negative button numbers and numbers above 2 give 0.
    return glutButton >= 0 && glutButton < 3 ? kMasks[glutButton] : 0;
}

int glutModifierCode(int glutModifiers)
{
    // Shift 1, ctrl 2, alt 4; any two or more read as alt.
    static const int kCodes[8] = {ModifierNone, ModifierShift, ModifierCtrl, ModifierAlt,
                                  ModifierAlt,  ModifierAlt,   ModifierAlt,  ModifierAlt};
    // Only the low three bits are read. Shift with ctrl (3) and alt alone (4) both give
    // ModifierAlt.
    return kCodes[glutModifiers & 7];
}

namespace {

void forwardMouse(Manipulator* target, int button, int state, int modifiers, int x, int y)
{
    if (target) target->mouse(glutButtonMask(button), glutModifierCode(modifiers), state == 0, x, y);
}

}  // namespace

void GlutManipulator::reshape(int w, int h)
{
    if (target) target->reshape(w, h);
}

void GlutManipulator::mouse(int button, int state, int x, int y)
{
    forwardMouse(target, button, state, currentGlutModifiers(), x, y);
}

void GlutManipulator::mouse(int button, int state, int modifiers, int x, int y)
{
    forwardMouse(target, button, state, modifiers, x, y);
}

void GlutManipulator::motion(int x, int y)
{
    if (target) target->motion(x, y);
}

void GlutManipulator::idle()
{
    if (target) target->idle();
}

void GlutManipulator::update()
{
    if (target) target->update();
}

void GlutManipulator::applyTransform()
{
    if (target) target->applyTransform();
}

matrix4 GlutManipulator::getTransform() { return target ? target->getTransform() : matrix4{}; }

Manipulator* GlutManipulator::getManipulator() { return target; }

}  // namespace nv
