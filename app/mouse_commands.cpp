// Mouse buttons and drags: camera, zoom, window and level, picking, markers.
#include <GL/freeglut.h>

#include <cmath>

#include "glut_manipulator.h"
#include "mesh_pick.h"
#include "viewer.h"
#include "viewer_commands.h"
#include "viewer_handlers.h"
#include "window_calls.h"

namespace {

// Toolkit modifier bits as carried in the event's mod field.
constexpr int kShift = 1;
constexpr int kCtrl = 2;

// The widgets see the left button first and keep it when they capture the mouse; otherwise a press
// starts a camera drag, or with Shift a zoom drag from the current zoom, and the manipulator sees
// both press and release.
void onLeftButton(Viewer& viewer, int state, int mod, int x, int y)
{
    // Both drag flags clear on every left event, so a release ends either drag.
    viewer.leftDrag = false;
    viewer.zoomDrag = false;
    const bool pressed = state == 0;
    viewer.ui.mouse(GLUT_LEFT_BUTTON, state, mod, x, y);
    if (viewer.ui.mouseCaptured) {
        requestRedisplay();
        return;
    }
    if (pressed) {
        viewer.pressX = x;
        viewer.pressY = y;
        if (mod & kShift) {
            viewer.zoomDrag = true;
            viewer.zoomAtPress = viewer.zoom;
        }
        viewer.leftDrag = true;
    }
    viewer.examine.examineManipulator.mouse(nv::MouseButtonLeft, nv::glutModifierCode(mod), pressed, x, y);
    requestRedisplay();
}

// A middle press stores the position and the volume's window and level as the base of a
// window-and-level drag; a release ends it.
void onMiddleButton(Viewer& viewer, int state, int x, int y)
{
    if (state != 0) {
        viewer.wlDrag = false;
        return;
    }
    viewer.pressX = x;
    viewer.pressY = y;
    if (viewer.imageSt) {
        viewer.pressWindow = viewer.imageSt->window;
        viewer.pressLevel = viewer.imageSt->level;
    }
    viewer.wlDrag = true;
}

// A voxel of the slice panel under (x, y) as marker 0, and with Ctrl as a new marker.
void pickVoxel(Viewer& viewer, int mod, int x, int y)
{
    ImageStorage& image = *viewer.imageSt;
    // A click outside the slice panel leaves the point and markers unchanged.
    if (!image.pickSliceView(static_cast<float>(x), static_cast<float>(y))) return;
    setCurrentPoint(viewer, image.getCursor());
    if (mod & kCtrl) addMarker(viewer);
    requestRedisplay();
}

// With the volume in front only voxels are picked. Otherwise a hit mesh is selected and marker 0
// moves to the hit point, or with Ctrl to the mesh's recorded centre; a miss clears the selection
// and falls back to a voxel pick when a volume exists.
void onRightPress(Viewer& viewer, int mod, int x, int y)
{
    if (viewer.imageSt && viewer.imageInFront) {
        pickVoxel(viewer, mod, x, y);
        return;
    }
    if (!viewer.meshSt) return;
    MeshStorage& store = *viewer.meshSt;
    // Half-transparent meshes are picked whatever their facing; otherwise the cull mode decides
    // which faces count.
    const int facing = viewer.halfTransparent ? 0 : viewer.cullMode;
    const int m = pickMesh(store, x, y, facing, static_cast<float>(viewer.zeroPlaneDepth));
    if (m >= 0) {
        store.selected = m;
        setCurrentPoint(viewer, store.hitPoint);
        // A pick in junk view toggles the selected mesh's paint and leaves junk view.
        if (store.junkView) store.toggleSelectedMeshPaint();
        store.junkView = false;
        if (mod & kCtrl) {
            const varRef& record = store.root["meshes"][m];
            const float centre[3] = {record["centerX"].rFloat(), record["centerY"].rFloat(),
                                     record["centerZ"].rFloat()};
            setCurrentPoint(viewer, centre);
        }
        syncImageCursor(viewer);
        requestRedisplay();
        return;
    }
    store.selected = -1;
    if (!viewer.imageSt) {
        requestRedisplay();
        return;
    }
    pickVoxel(viewer, mod, x, y);
}

}  // namespace

// Buttons 0, 1 and 2 are left, middle and right; wheel presses arrive as special keys instead, and
// wheel releases fall to the default case.
void onMouseButton(Viewer& viewer, int button, int state, int mod, int x, int y)
{
    switch (button) {
    case 0:
        onLeftButton(viewer, state, mod, x, y);
        break;
    case 1:
        onMiddleButton(viewer, state, x, y);
        break;
    case 2:
        if (state == 0) onRightPress(viewer, mod, x, y);
        break;
    default:
        break;
    }
}

void onMouseMotion(Viewer& viewer, int x, int y)
{
    viewer.ui.mouseMotion(x, y);
    if (!viewer.ui.mouseCaptured && viewer.leftDrag) {
        if (viewer.zoomDrag) {
            // Zoom drags in log space: 1000 pixels down multiply the press zoom by e, and the log
            // is clamped between the minimum and maximum zoom.
            float f = static_cast<float>(std::log(viewer.zoomAtPress) + (y - viewer.pressY) * 0.001);
            const float high = std::log(viewer.maxZoom);
            const float low = std::log(viewer.minZoom);
            if (f > high) f = high;
            if (f < low) f = low;
            viewer.zoom = std::exp(f);
        } else {
            viewer.examine.motion(x, y);
        }
    }
    if (viewer.wlDrag && viewer.imageSt) {
        // Integer division gives one unit per four pixels, truncated toward zero: 40 pixels right
        // raise the window by 10 over its value at the press.
        viewer.imageSt->window = (x - viewer.pressX) / 4 + viewer.pressWindow;
        viewer.imageSt->level = (y - viewer.pressY) / 4 + viewer.pressLevel;
    }
    requestRedisplay();
}
