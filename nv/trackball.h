// One step of the virtual trackball: the rotation that carries the previous
// mouse point onto the current one.
#pragma once

#include "nv_math.h"

namespace nv {

struct TrackballMove {
    int width = 0;
    int height = 0;
    int lastX = 0;   // current point, window pixels, y downward
    int lastY = 0;
    int deltaX = 0;  // motion since the previous point, y upward
    int deltaY = 0;
};

// The identity when both points lift to the same direction.
quaternion trackballRotation(const TrackballMove& move, float rotateSpeed);

}  // namespace nv
