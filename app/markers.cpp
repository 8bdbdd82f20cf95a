// Marker 0 as the current point and the volume cursor, adding markers,
// centring on the volume, and the distance shown between markers.
#include <cmath>

#include "viewer.h"
#include "viewer_commands.h"
#include "viewer_handlers.h"

// Copies marker 0 into a plain array for the volume store; without a volume nothing happens.
void syncImageCursor(Viewer& viewer)
{
    if (!viewer.imageSt) return;
    const nv::vec3& p = viewer.markers[0];
    const float point[3] = {p.x, p.y, p.z};
    viewer.imageSt->setCursorWorld(point);
}

void setCurrentPoint(Viewer& viewer, const float p[3])
{
    viewer.markers[0] = {p[0], p[1], p[2]};
    if (viewer.syncCenter) {
        viewer.center[0] = p[0];
        viewer.center[1] = p[1];
        viewer.center[2] = p[2];
    }
}

void addMarker(Viewer& viewer)
{
    viewer.markers.push_back(viewer.markers[0]);
    // markers[0] is the current point, so currentMarker counts the markers proper from 0: after
    // the push, two elements give 0, three give 1.
    viewer.currentMarker = static_cast<int>(viewer.markers.size()) - 2;
    syncImageCursor(viewer);
}

void centerOnVolume(Viewer& viewer)
{
    // Needs a loaded volume, since imageSt is dereferenced without a check.
    const float* c = viewer.imageSt->volumeCenter;
    for (int i = 0; i < 3; ++i) viewer.center[i] = c[i];
    viewer.markers[0] = {c[0], c[1], c[2]};
    syncImageCursor(viewer);
}

double pointDistance(const float a[3], const float b[3])
{
    // Differences are taken in float, then squared and summed in long double before the root.
    const long double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return static_cast<double>(std::sqrt(dx * dx + dy * dy + dz * dz));
}
