// Stand-in for the camera's window-system calls in headless tests: records the
// matrix steps and serves a chosen modifier state.
#pragma once

#include <vector>

#include "gl_rotation.h"

extern std::vector<nv::ExamineGlSteps> recordedGlSteps;
extern int fakeGlutModifiers;
