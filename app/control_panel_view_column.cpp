// The panel's view column, below the "File" menu: scene switches, the
// markers (control_panel_markers.cpp), the current point, zoom, minimum mesh
// size, culling, opacity, full screen, the junk view and the debugging mesh
// colour.
#include <cmath>

#include "control_panel.h"
#include "caption_text.h"
#include "options.h"
#include "panel_widgets.h"
#include "viewer.h"
#include "viewer_commands.h"
#include "window_calls.h"

namespace {

void setPoint(float dst[3], const nv::vec3& p)
{
    // Copies the vec3 into a plain three-float array such as viewer.center.
    dst[0] = p.x;
    dst[1] = p.y;
    dst[2] = p.z;
}

void syncCenterCheck(Viewer& viewer)
{
    // Toggling sync counts as a move, so switching it on snaps the centre to the current point at
    // once.
    if (viewer.ui.checkButton(nv::nullRect, "sync Center ", &viewer.syncCenter)) currentPointMoved(viewer);
}

// The current point's coordinates; the sliders span the volume box, or the
// mesh box without a volume.
void coordinates(Viewer& viewer)
{
    nv::UIContext& ui = viewer.ui;
    // The sliders write straight into marker 0, the current point, through pointers to its
    // coordinates.
    nv::vec3& p = viewer.markers[0];
    CaptionText caption;
    caption.text(" xyz  : ").general(p.x, 5, 8).text(",").general(p.y, 5, 8).text(",").general(p.z, 5, 8);
    if (ui.button(nv::nullRect, caption.c_str())) viewer.showXyzSliders = !viewer.showXyzSliders;
    if (!viewer.showXyzSliders) return;

    static const float unitBox[3] = {1.0f, 1.0f, 1.0f};
    static const float origin[3] = {0.0f, 0.0f, 0.0f};
    const float* center = origin;
    // With neither a volume nor a mesh, each slider spans -0.5 to 0.5 around the origin.
    const float* size = unitBox;
    if (viewer.imageSt) {
        center = viewer.imageSt->volumeCenter;
        size = viewer.imageSt->volumeSize;
    } else if (viewer.meshSt) {
        center = viewer.meshSt->center;
        size = viewer.meshSt->size;
    }
    float* axes[3] = {&p.x, &p.y, &p.z};
    for (int i = 0; i < 3; ++i) {
        ui.beginFrame(nv::GroupDefault);
        // Each axis spans the box centre plus or minus half its size; centre 10 and size 200 give
        // -90 to 110.
        const float lo = center[i] - size[i] / 2;
        const float hi = center[i] + size[i] / 2;
        if (ui.horizontalSlider(nv::nullRect, lo, hi, axes[i])) currentPointMoved(viewer);
        ui.endFrame();
    }
}

void zoomFrame(Viewer& viewer)
{
    nv::UIContext& ui = viewer.ui;
    ui.beginFrame(nv::GroupDefault);
    CaptionText caption;
    caption.text("Zoom: ").general(viewer.zoom);
    if (ui.button(nv::nullRect, caption.c_str())) {
        // Clicking the caption resets the zoom to 1.
        viewer.zoom = 1.0f;
        requestRedisplay();
    }
    // The bounds are passed as natural logarithms of minZoom and maxZoom, while the zoom itself is
    // passed as its plain value.
    if (logSlider(ui, std::log(viewer.minZoom), std::log(viewer.maxZoom), viewer.zoom)) requestRedisplay();
    ui.endFrame();
}

void minMeshSizeFrame(Viewer& viewer)
{
    nv::UIContext& ui = viewer.ui;
    MeshStorage* store = viewer.meshSt.get();
    if (!store) return;
    ui.beginFrame(nv::GroupDefault);
    CaptionText caption;
    caption.text("Min Mesh Size : ").integer(store->minMeshSize);
    if (ui.button(nv::nullRect, caption.c_str())) viewer.showMinMeshSizeSlider = !viewer.showMinMeshSizeSlider;
    // The slider appears only while the caption button has expanded it, and its range is 3 to 200.
    if (viewer.showMinMeshSizeSlider && intSlider(ui, 3.0f, 200.0f, store->minMeshSize)) requestRedisplay();
    ui.endFrame();
}

void cullingFrame(Viewer& viewer)
{
    static const char* rows[3] = {"face and back", "face", "back"};
    viewer.ui.beginFrame(nv::GroupDefault);
    // listBox writes the picked row index into cullMode: 0 is face and back, 1 is face, 2 is back.
    if (viewer.ui.listBox(nv::nullRect, 3, rows, &viewer.cullMode)) requestRedisplay();
    viewer.ui.endFrame();
}

void fullScreenCheck(Viewer& viewer)
{
    if (!viewer.ui.checkButton(nv::nullRect, "Full screen", &viewer.fullScreen)) return;
    // applyFullScreen runs only in the pass where the box was toggled.
    applyFullScreen(viewer);
    requestRedisplay();
}

void junkCheck(Viewer& viewer)
{
    if (!viewer.meshSt) return;
    redrawingCheck(viewer, "Junk", &viewer.meshSt->junkView);
}

// The selected mesh's "color"; false when the store, the selection or the
// record's colour is missing.
bool selectedColor(const Viewer& viewer, int rgb[3])
{
    // The try turns any exception from the namespace lookups, such as a missing "meshes" or
    // "color" entry, into false.
    try {
        const MeshStorage* store = viewer.meshSt.get();
        if (!store || store->selected < 0) return false;
        cNameSpaceArray& meshes = store->root["meshes"].rNsa();
        if (store->selected >= meshes.size()) return false;
        const cArray& color = meshes[store->selected]["color"].rCa();
        // Needs int elements and at least three of them; a 3x1x1 array of ints passes, while the
        // same array of floats does not.
        if (color.elemType != tInt || color.width * color.height * color.depth < 3) return false;
        for (int i = 0; i < 3; ++i) rgb[i] = color.ptr<int>()[i];
        return true;
    } catch (...) {
        return false;
    }
}

void meshColorBlock(Viewer& viewer)
{
    nv::UIContext& ui = viewer.ui;
    redrawingCheck(viewer, "Mesh Color", &viewer.meshColor);
    // Drawn only in colour-debug mode, with the box ticked and a mesh selected; a missing colour
    // record hides the sliders.
    if (!viewer.meshColor || !viewer.meshSt || viewer.meshSt->selected == -1) return;
    int rgb[3];
    if (!selectedColor(viewer, rgb)) return;
    ui.beginFrame(nv::GroupDefault);
    CaptionText caption;
    caption.text("RGB: ").integer(rgb[0]).text(",").integer(rgb[1]).text(",").integer(rgb[2]);
    ui.label(nv::nullRect, caption.c_str(), 1);
    for (int i = 0; i < 3; ++i) {
        // Any moved slider stores all three components back at once, and the next pass rereads
        // them from the record.
        if (!intSlider(ui, 0.0f, 255.0f, rgb[i])) continue;
        try {
            viewer.meshSt->setSelectedMeshColor(rgb[0], rgb[1], rgb[2]);
        } catch (...) {
            // the colour went away meanwhile; nothing to store
        }
        requestRedisplay();
    }
    ui.endFrame();
}

}  // namespace

void currentPointMoved(Viewer& viewer)
{
    // Shared by the sliders, the marker list and the buttons. The centre copies the point only
    // while sync is on, and the image cursor always follows it.
    if (viewer.syncCenter) setPoint(viewer.center, viewer.markers[0]);
    syncImageCursor(viewer);
    requestRedisplay();
}

void drawViewColumn(Viewer& viewer)
{
    nv::UIContext& ui = viewer.ui;
    ui.beginGroup(nv::GroupDefault);
    ui.beginFrame(nv::GroupDefault);
    redrawingCheck(viewer, "clip Zero Plane ", &viewer.clipZeroPlane);
    redrawingCheck(viewer, "Markers", &viewer.showMarkers);
    syncCenterCheck(viewer);
    // The marker rows sit inside the first frame, between the sync check and the coordinates.
    if (viewer.showMarkers) drawMarkerRows(viewer);
    coordinates(viewer);
    ui.endFrame();

    zoomFrame(viewer);
    minMeshSizeFrame(viewer);
    cullingFrame(viewer);
    redrawingCheck(viewer, "Opacity ", &viewer.halfTransparent);
    fullScreenCheck(viewer);
    junkCheck(viewer);
    // The mesh colour block is drawn only when the colour-debug option is set.
    if (optColorDebug) meshColorBlock(viewer);
    ui.endGroup();
}
