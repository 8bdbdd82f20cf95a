#include "viewer.h"
#include "viewer_handlers.h"

const float kViewResetRotation[4] = {-0.645169f, 0.0669568f, -0.758934f, -0.0573811f};

void viewReset(Viewer& viewer)
{
    nv::ExamineManipulator& camera = viewer.examine.examineManipulator;
    camera.dollySpeed = 1.0f;
    camera.panSpeed = 1.0f;
    camera.dolly.z = -1300.0f;
    camera.rotation = {kViewResetRotation[0], kViewResetRotation[1], kViewResetRotation[2], kViewResetRotation[3]};
    camera.pan = {0, 0, 0};
    viewer.zoom = 1.0f;
}
