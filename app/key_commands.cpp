// Character keys: one widget pass of the control panel, then the key's command.
#include <cctype>

#include <GL/freeglut.h>

#include "mesh_export.h"
#include "mesh_pick.h"
#include "trace.h"
#include "viewer.h"
#include "viewer_commands.h"
#include "viewer_handlers.h"
#include "window_calls.h"

namespace {

nv::vec3 toVec(const float p[3]) { return {p[0], p[1], p[2]}; }

void setCenter(Viewer& viewer, const nv::vec3& p)
{
    viewer.center[0] = p.x;
    viewer.center[1] = p.y;
    viewer.center[2] = p.z;
}

// Key 0: every mesh back to the normal set, centre on the meshes or the
// volume, view reset.
void resetJunkAndView(Viewer& viewer)
{
    if (viewer.meshSt) {
        MeshStorage& store = *viewer.meshSt;
        store.junkView = false;
        try {
            // Each mesh's disablePaint is set to 0; a missing meshes entry throws and is ignored.
            cNameSpaceArray& meshes = store.root["meshes"].rNsa();
            for (int i = 0; i < meshes.size(); ++i) meshes[i]["disablePaint"].rInt() = 0;
        } catch (...) {
            // no meshes yet
        }
        setCenter(viewer, toVec(store.center));
    }
    // When a volume exists, its centre replaces the mesh centre.
    if (viewer.imageSt) setCenter(viewer, toVec(viewer.imageSt->volumeCenter));
    viewReset(viewer);
    syncImageCursor(viewer);
    viewer.cullMode = 0;
}

void nextMarker(Viewer& viewer)
{
    // markers[0] copies the current marker, so only size - 1 markers are cycled. With 4 markers (3
    // cycled), currentMarker 2 becomes (2 + 1) % 3 = 0, and markers[1] is copied to markers[0].
    // The 'A' case checks that at least two markers exist before calling this.
    const unsigned proper = static_cast<unsigned>(viewer.markers.size()) - 1u;
    viewer.currentMarker = static_cast<int>((static_cast<unsigned>(viewer.currentMarker) + 1u) % proper);
    viewer.markers[0] = viewer.markers[static_cast<size_t>(viewer.currentMarker) + 1];
    if (viewer.syncCenter) setCenter(viewer, viewer.markers[0]);
    syncImageCursor(viewer);
}

void toggleFullScreen(Viewer& viewer)
{
    viewer.fullScreen = !viewer.fullScreen;
    applyFullScreen(viewer);
}

// Runs the command of an upper-cased key; false when nothing is to be redrawn.
bool runKeyCommand(Viewer& viewer, int key, int mod)
{
    MeshStorage* store = viewer.meshSt.get();
    ImageStorage* image = viewer.imageSt.get();
    switch (key) {
    // Control codes pass toupper unchanged: 9 is Tab, 13 Enter, 19 Ctrl+S, 27 Escape, 4 Ctrl+D and
    // 127 Delete.
    case 9:
        viewer.imageInFront = !viewer.imageInFront;
        return true;
    case 13:
        // Enter builds the mesh, and no redraw is requested here.
        makeMesh(viewer);
        return false;
    case 19:
        if (store) junkOutOfSelected(*store);
        return true;
    case 27:
        if (store) store->selected = -1;
        return true;
    case ' ':
        // Space drops a valid volume texture, or loads it when not valid.
        if (image) {
            if (image->isTextureValid())
                image->invalidateTexture();
            else
                image->loadTexture();
        }
        return true;
    case '0':
        resetJunkAndView(viewer);
        return true;
    case '1':
        viewReset(viewer);
        return true;
    case 'A':
        if (viewer.markers.size() < 2) return false;
        nextMarker(viewer);
        return true;
    case 'C':
        setCenter(viewer, viewer.markers[0]);
        syncImageCursor(viewer);
        return true;
    case 'D':
    // With Ctrl held, 'D' and Delete move out of the screen; without it they toggle the selected
    // mesh's paint. Code 4 always takes the first action.
    case 127:
        TRACE(mod);
        if (store) {
            if (mod & GLUT_ACTIVE_CTRL)
                junkOutOfScreen(*store);
            else
                store->toggleSelectedMeshPaint();
        }
        return true;
    case 4:
        if (store) junkOutOfScreen(*store);
        return true;
    case 'F':
        toggleFullScreen(viewer);
        return true;
    case 'I':
        if (!image) return false;
        image->show2D = !image->show2D;
        return true;
    case 'L':
        // 'L' steps sphereMode through 0..4, with 4 wrapping to 0; drawSphereView passes it as the
        // volume's draw type.
        viewer.sphereMode = (viewer.sphereMode + 1) % 5;
        return true;
    case 'M':
        viewer.showMarkers = !viewer.showMarkers;
        return true;
    case 'N':
        if (image) image->knnOn = !image->knnOn;
        return true;
    case 'O':
        viewer.halfTransparent = !viewer.halfTransparent;
        return true;
    case 'P':
        // 'P' cycles cullMode 0, 1, 2, the three values setBlendingAndCulling handles.
        viewer.cullMode = (viewer.cullMode + 1) % 3;
        return true;
    case 'Q':
        windowCalls.exitProgram(0);
        return false;
    case 'S':
        viewer.syncCenter = !viewer.syncCenter;
        if (viewer.syncCenter) setCenter(viewer, viewer.markers[0]);
        return true;
    case 'V':
        addMarker(viewer);
        return true;
    case 'X':
        // 'X' saves the mesh tree without a redraw.
        if (store) SaveAsX(store->root);
        return false;
    case 'Z':
        viewer.clipZeroPlane = !viewer.clipZeroPlane;
        return true;
    default:
        return false;
    }
}

}  // namespace

void applyFullScreen(Viewer& viewer)
{
    // Entering full screen saves the windowed size, and leaving restores it. The window is
    // reshaped before and after it is moved to (0,0).
    if (viewer.fullScreen) {
        viewer.savedWidth = viewer.width;
        viewer.savedHeight = viewer.height;
        windowCalls.fullScreen();
    } else {
        windowCalls.reshapeWindow(viewer.savedWidth, viewer.savedHeight);
        windowCalls.positionWindow(0, 0);
        windowCalls.reshapeWindow(viewer.savedWidth, viewer.savedHeight);
    }
}

void onKey(Viewer& viewer, varRef& event)
{
    const int key = event["key"].rInt();
    const int x = event["x"].rInt();
    const int y = event["y"].rInt();
    const int mod = event["mod"].rInt();
    // A key that hides the help redraws, so the help does not stay on screen.
    const bool helpWasShown = viewer.showHelp;
    viewer.showHelp = false;
    // The widgets get the raw key first, and drawControlPanel runs one widget pass so they act on
    // it before the command runs.
    viewer.ui.keyboard(static_cast<unsigned char>(key), x, y);
    drawControlPanel(viewer);
    // toupper makes 'a' and 'A' run the same command; digits and control codes pass through
    // unchanged.
    const int upper = std::toupper(static_cast<unsigned char>(key));
    if (runKeyCommand(viewer, upper, mod) || helpWasShown) requestRedisplay();
}
