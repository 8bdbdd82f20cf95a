/*
 * Puts the examine camera back to unit speeds, a dolly of -1300 along z, a fixed rotation and no
 * pan, and sets zoom to 1.
 */
#include "viewer.h"
#include "viewer_handlers.h"

namespace {

const nv::quaternion kViewResetRotation{-0.645169f, 0.0669568f, -0.758934f, -0.0573811f};

}  // namespace

void viewReset(Viewer& viewer)
{
    nv::ExamineManipulator& camera = viewer.examine.examineManipulator;
    camera.dollySpeed = 1.0f;
    camera.panSpeed = 1.0f;
    camera.dolly.z = -1300.0f;
    camera.rotation = kViewResetRotation;
    camera.pan = {0, 0, 0};
    viewer.zoom = 1.0f;
}
