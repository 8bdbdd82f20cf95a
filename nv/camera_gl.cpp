// The camera's GL and GLUT calls.
#include <GL/freeglut.h>
#include <GL/gl.h>

#include "camera_backend.h"
#include "manipulator.h"

namespace nv {

namespace {

void rotate(const GlRotation& r) { glRotatef(r.degrees, r.axis.x, r.axis.y, r.axis.z); }

}  // namespace

void multiplyGlMatrix(const ExamineGlSteps& s)
{
    // GL multiplies each call on the right, so the last call acts on points first. Vertices are
    // moved by -center, rotated, moved back, then shifted by dolly and pan.
    glTranslatef(s.pan.x, s.pan.y, s.pan.z);
    glTranslatef(s.dolly.x, s.dolly.y, s.dolly.z);
    glTranslatef(s.center.x, s.center.y, s.center.z);
    rotate(s.rotation);
    glTranslatef(-s.center.x, -s.center.y, -s.center.z);
}

int currentGlutModifiers() { return glutGetModifiers(); }

// Turns by the negated angle about the same axis, undoing the examine rotation on the current
// matrix.
void ExamineManipulator::applyInverseRotation() { rotate(glRotationOf(rotation, true)); }

}  // namespace nv
