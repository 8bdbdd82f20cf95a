// GLUT's mouse conventions (button numbers, button state, modifier bits)
// adapted to a manipulator.
#pragma once

#include "manipulator.h"

namespace nv {

// GLUT button 0, 1, 2 -> MouseButtonLeft, Middle, Right; any other -> 0.
int glutButtonMask(int glutButton);
// GLUT modifier bits (shift 1, ctrl 2, alt 4) -> Modifier code; two or more -> ModifierAlt.
int glutModifierCode(int glutModifiers);

class GlutManipulator {
public:
    explicit GlutManipulator(Manipulator* target = nullptr) : target(target) {}
    virtual ~GlutManipulator() = default;
    virtual void reshape(int w, int h);
    // Reads the modifiers with glutGetModifiers (only inside a GLUT input callback).
    virtual void mouse(int button, int state, int x, int y);
    virtual void mouse(int button, int state, int modifiers, int x, int y);
    virtual void motion(int x, int y);
    virtual void idle();
    virtual void update();
    virtual void applyTransform();
    virtual matrix4 getTransform();
    virtual Manipulator* getManipulator();

    Manipulator* target;  // not owned
};

class GlutExamine : public GlutManipulator {
public:
    GlutExamine() : GlutManipulator(&examineManipulator) {}
    GlutExamine(const GlutExamine&) = delete;
    GlutExamine& operator=(const GlutExamine&) = delete;
    virtual ExamineManipulator* getExamineManipulator() { return &examineManipulator; }

    ExamineManipulator examineManipulator;
};

}  // namespace nv
