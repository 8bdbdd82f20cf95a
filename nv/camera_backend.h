// What the camera needs from the window system, supplied by the library that
// links GL and GLUT (nv_camera_gl); headless programs link a stand-in.
#pragma once

#include "gl_rotation.h"

namespace nv {

// Multiplies the current GL matrix by the steps, in their order.
void multiplyGlMatrix(const ExamineGlSteps& steps);
// GLUT's modifier bits of the current input event.
int currentGlutModifiers();

}  // namespace nv
