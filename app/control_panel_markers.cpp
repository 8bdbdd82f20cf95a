// The marker rows of the view column: add, remove, the list of markers with
// their distances to the current point, "To Marker" and centring on the meshes.
#include <cstddef>
#include <vector>

#include "caption_text.h"
#include "control_panel.h"
#include "viewer.h"
#include "viewer_commands.h"
#include "viewer_handlers.h"
#include "window_calls.h"

namespace {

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

}  // namespace

void drawMarkerRows(Viewer& viewer)
{
    nv::UIContext& ui = viewer.ui;
    if (ui.button(nv::nullRect, "Add Marker")) {
        addMarker(viewer);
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
            const float* c = viewer.meshSt->center;
            viewer.markers[0] = {c[0], c[1], c[2]};
        }
        currentPointMoved(viewer);
    }
}

