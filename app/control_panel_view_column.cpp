// The panel's view column, below the "File" menu: scene switches, markers,
// the current point, zoom, minimum mesh size, culling, opacity, full screen,
// the junk view and the debugging mesh colour.
#include <cmath>
#include <vector>

#include "control_panel.h"
#include "caption_text.h"
#include "options.h"
#include "viewer.h"
#include "viewer_commands.h"
#include "viewer_handlers.h"
#include "window_calls.h"

namespace {

void setPoint(float dst[3], const nv::vec3& p)
{
    dst[0] = p.x;
    dst[1] = p.y;
    dst[2] = p.z;
}

nv::vec3 toVec(const float p[3]) { return {p[0], p[1], p[2]}; }

bool check(Viewer& viewer, const char* text, bool* state)
{
    if (!viewer.ui.checkButton(nv::nullRect, text, state)) return false;
    requestRedisplay();
    return true;
}

void syncCenterCheck(Viewer& viewer)
{
    if (!viewer.ui.checkButton(nv::nullRect, "sync Center ", &viewer.syncCenter)) return;
    if (viewer.syncCenter) setPoint(viewer.center, viewer.markers[0]);
    if (viewer.imageSt) {
        const float p[3] = {viewer.markers[0].x, viewer.markers[0].y, viewer.markers[0].z};
        viewer.imageSt->setCursorWorld(p);
    }
    requestRedisplay();
}

int markersProper(const Viewer& viewer) { return static_cast<int>(viewer.markers.size()) - 1; }

void removeCurrentMarker(Viewer& viewer)
{
    std::vector<nv::vec3>& markers = viewer.markers;
    // Element 0 is the current point and is never removed: an index outside
    // the markers proper removes the last marker.
    size_t index = static_cast<size_t>(viewer.currentMarker) + 1;
    if (viewer.currentMarker < 0 || index >= markers.size()) index = markers.size() - 1;
    markers.erase(markers.begin() + static_cast<std::ptrdiff_t>(index));
    const int last = markersProper(viewer) - 1;
    if (last >= 0 && (viewer.currentMarker > last || viewer.currentMarker < 0)) viewer.currentMarker = last;
    syncImageCursor(viewer);
    requestRedisplay();
}

// Row texts of the marker list, kept between passes so that a pass allocates
// only when the list grows.
struct MarkerRows {
    std::vector<CaptionText> texts;
    std::vector<const char*> items;

    const char** make(const Viewer& viewer)
    {
        const size_t n = viewer.markers.size() - 1;
        if (texts.size() < n) texts.resize(n);
        items.resize(n);
        const float p0[3] = {viewer.markers[0].x, viewer.markers[0].y, viewer.markers[0].z};
        for (size_t k = 1; k <= n; ++k) {
            const nv::vec3& m = viewer.markers[k];
            const float pk[3] = {m.x, m.y, m.z};
            CaptionText& row = texts[k - 1].clear();
            items[k - 1] = row.format("Marker %d ->%6.1f mm", static_cast<int>(k), pointDistance(pk, p0)).c_str();
        }
        return items.data();
    }
};

void markerList(Viewer& viewer)
{
    static MarkerRows rows;
    const char** items = rows.make(viewer);
    int selected = viewer.currentMarker;
    if (!viewer.ui.listBox(nv::nullRect, markersProper(viewer), items, &selected)) return;
    viewer.currentMarker = selected;
    viewer.markers[0] = viewer.markers[static_cast<size_t>(selected + 1)];
    currentPointMoved(viewer);
}

void markerRows(Viewer& viewer)
{
    nv::UIContext& ui = viewer.ui;
    if (ui.button(nv::nullRect, "Add Marker")) {
        viewer.markers.push_back(viewer.markers[0]);
        viewer.currentMarker = markersProper(viewer) - 1;
        syncImageCursor(viewer);
        requestRedisplay();
    }
    if (markersProper(viewer) > 0 && ui.button(nv::nullRect, "Remove Marker")) removeCurrentMarker(viewer);
    if (markersProper(viewer) > 0) markerList(viewer);
    if (markersProper(viewer) > 0 && ui.button(nv::nullRect, "To Marker")) {
        const size_t index = static_cast<size_t>(viewer.currentMarker) + 1;
        if (viewer.currentMarker >= 0 && index < viewer.markers.size()) viewer.markers[index] = viewer.markers[0];
        syncImageCursor(viewer);
        requestRedisplay();
    }
    if (ui.button(nv::nullRect, "Center := Mesh center")) {
        if (viewer.meshSt) {
            for (int i = 0; i < 3; ++i) viewer.center[i] = viewer.meshSt->center[i];
            viewer.markers[0] = toVec(viewer.meshSt->center);
        }
        currentPointMoved(viewer);
    }
}

// The current point's coordinates; the sliders span the volume box, or the
// mesh box without a volume.
void coordinates(Viewer& viewer)
{
    nv::UIContext& ui = viewer.ui;
    nv::vec3& p = viewer.markers[0];
    CaptionText caption;
    caption.text(" xyz  : ").general(p.x, 5, 8).text(",").general(p.y, 5, 8).text(",").general(p.z, 5, 8);
    if (ui.button(nv::nullRect, caption.c_str())) viewer.showXyzSliders = !viewer.showXyzSliders;
    if (!viewer.showXyzSliders) return;

    static const float unitBox[3] = {1.0f, 1.0f, 1.0f};
    static const float origin[3] = {0.0f, 0.0f, 0.0f};
    const float* center = origin;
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
        viewer.zoom = 1.0f;
        requestRedisplay();
    }
    float v = std::log(viewer.zoom);
    if (ui.horizontalSlider(nv::nullRect, std::log(viewer.minZoom), std::log(viewer.maxZoom), &v)) {
        viewer.zoom = std::exp(v);
        requestRedisplay();
    }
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
    if (viewer.showMinMeshSizeSlider) {
        float v = static_cast<float>(store->minMeshSize);
        if (ui.horizontalSlider(nv::nullRect, 3.0f, 200.0f, &v)) {
            store->minMeshSize = static_cast<int>(v);
            requestRedisplay();
        }
    }
    ui.endFrame();
}

void cullingFrame(Viewer& viewer)
{
    static const char* rows[3] = {"face and back", "face", "back"};
    viewer.ui.beginFrame(nv::GroupDefault);
    if (viewer.ui.listBox(nv::nullRect, 3, rows, &viewer.cullMode)) requestRedisplay();
    viewer.ui.endFrame();
}

void fullScreenCheck(Viewer& viewer)
{
    if (!viewer.ui.checkButton(nv::nullRect, "Full screen", &viewer.fullScreen)) return;
    if (viewer.fullScreen) {
        viewer.savedWidth = viewer.width;
        viewer.savedHeight = viewer.height;
        windowCalls.fullScreen();
    } else {
        windowCalls.reshapeWindow(viewer.savedWidth, viewer.savedHeight);
        windowCalls.positionWindow(0, 0);
        windowCalls.reshapeWindow(viewer.savedWidth, viewer.savedHeight);
    }
    requestRedisplay();
}

void junkCheck(Viewer& viewer)
{
    if (!viewer.meshSt) return;
    check(viewer, "Junk", &viewer.meshSt->junkView);
}

// The selected mesh's "color"; false when the store, the selection or the
// record's colour is missing.
bool selectedColor(const Viewer& viewer, int rgb[3])
{
    try {
        const MeshStorage* store = viewer.meshSt.get();
        if (!store || store->selected < 0) return false;
        cNameSpaceArray& meshes = store->root["meshes"].rNsa();
        if (store->selected >= meshes.size()) return false;
        const cArray& color = meshes[store->selected]["color"].rCa();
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
    check(viewer, "Mesh Color", &viewer.meshColor);
    if (!viewer.meshColor || !viewer.meshSt || viewer.meshSt->selected == -1) return;
    int rgb[3];
    if (!selectedColor(viewer, rgb)) return;
    ui.beginFrame(nv::GroupDefault);
    CaptionText caption;
    caption.text("RGB: ").integer(rgb[0]).text(",").integer(rgb[1]).text(",").integer(rgb[2]);
    ui.label(nv::nullRect, caption.c_str(), 1);
    for (int i = 0; i < 3; ++i) {
        float v = static_cast<float>(rgb[i]);
        if (!ui.horizontalSlider(nv::nullRect, 0.0f, 255.0f, &v)) continue;
        rgb[i] = static_cast<int>(v);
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
    if (viewer.syncCenter) setPoint(viewer.center, viewer.markers[0]);
    syncImageCursor(viewer);
    requestRedisplay();
}

void drawViewColumn(Viewer& viewer)
{
    nv::UIContext& ui = viewer.ui;
    ui.beginGroup(nv::GroupDefault);
    ui.beginFrame(nv::GroupDefault);
    check(viewer, "clip Zero Plane ", &viewer.clipZeroPlane);
    check(viewer, "Markers", &viewer.showMarkers);
    syncCenterCheck(viewer);
    if (viewer.showMarkers) markerRows(viewer);
    coordinates(viewer);
    ui.endFrame();

    zoomFrame(viewer);
    minMeshSizeFrame(viewer);
    cullingFrame(viewer);
    check(viewer, "Opacity ", &viewer.halfTransparent);
    fullScreenCheck(viewer);
    junkCheck(viewer);
    if (optColorDebug) meshColorBlock(viewer);
    ui.endGroup();
}
