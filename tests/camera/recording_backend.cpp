#include "recording_backend.h"

#include "camera_backend.h"

std::vector<nv::ExamineGlSteps> recordedGlSteps;
int fakeGlutModifiers = 0;

namespace nv {

void multiplyGlMatrix(const ExamineGlSteps& steps) { recordedGlSteps.push_back(steps); }

int currentGlutModifiers() { return fakeGlutModifiers; }

}  // namespace nv
