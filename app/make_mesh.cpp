// Enter, "-p" and the panel: march the volume at the display level, or prepare
// a loaded mesh file, and frame the view on the result.
#include <GL/freeglut.h>

#include "mesh_budget.h"
#include "mess_box.h"
#include "mesh_prepare.h"
#include "trace.h"
#include "viewer.h"
#include "viewer_commands.h"
#include "window_calls.h"

namespace {

// The progress box and the wait cursor for the life of one command, also when
// the command fails half-way.
struct BusyScope {
    BusyScope()
    {
        MessInit();
        MessText("Process");
        windowCalls.setCursor(GLUT_CURSOR_WAIT);
    }
    ~BusyScope()
    {
        MessDestroy();
        windowCalls.setCursor(GLUT_CURSOR_INHERIT);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

// Largest of the three components; when all are non-positive the callers' greater-than-zero checks
// skip the zoom.
float largest(const float v[3])
{
    float d = v[0];
    if (v[1] > d) d = v[1];
    if (v[2] > d) d = v[2];
    return d;
}

// Marches the loaded volume into the mesh store. With a valid texture (sphere view) the half range
// is half the slab slices, at least 1 (slabSlices 5 gives 2, 1 gives 0 then 1); otherwise it is
// the whole slice count, and the view is also zoomed and centred on the volume.
void makeFromVolume(Viewer& viewer)
{
    ImageStorage& image = *viewer.imageSt;
    MeshStorage& store = *viewer.meshSt;
    store.clear();
    const bool sphereView = image.isTextureValid();
    if (sphereView) {
        const int half = image.slabSlices / 2;
        image.halfRange = half < 0 ? -half : half;
        if (image.halfRange == 0) image.halfRange = 1;
    } else {
        image.halfRange = image.sliceCount();
    }
    marchWithinBudget(image);
    // The accepted march's tree becomes the store's root before prepareMeshes reads it.
    store.root = image.Result;
    prepareMeshes(store, false, false, true);
    if (!sphereView) {
        const float fmax = largest(image.volumeSize);
        TRACE(fmax);
        // Fits the largest extent into 500 units: a volume 250 wide gives zoom 2.
        if (fmax > 0) viewer.zoom = 500 / fmax;
    }
    const MeshStorage* meshSt = &store;
    TRACE(meshSt->root.calcStoreSize());
    if (!sphereView) {
        const float* c = image.volumeCenter;
        viewer.center[0] = c[0];
        viewer.center[1] = c[1];
        viewer.center[2] = c[2];
        viewer.markers[0] = {c[0], c[1], c[2]};
    }
}

// Meshes read from a file get the same 500-unit fit, and the zoom limits widen to include the new
// zoom, which keeps the shift-drag clamp in the mouse handler from snapping it back.
void makeFromLoadedMeshes(Viewer& viewer)
{
    MeshStorage& store = *viewer.meshSt;
    prepareMeshes(store, false, false, false);
    const float d = largest(store.size);
    if (d > 0) viewer.zoom = 500 / d;
    viewer.center[0] = store.center[0];
    viewer.center[1] = store.center[1];
    viewer.center[2] = store.center[2];
    if (viewer.zoom > viewer.maxZoom) viewer.maxZoom = viewer.zoom;
    if (viewer.zoom < viewer.minZoom) viewer.minZoom = viewer.zoom;
}

}  // namespace

void makeMesh(Viewer& viewer)
{
    // Without a mesh store there is nowhere to put the result.
    if (!viewer.meshSt) return;
    {
        // The inner block ends the progress box and the wait cursor before the cursor sync and
        // redisplay; on a throw the destructor still runs.
        BusyScope busy;
        if (viewer.imageSt)
            makeFromVolume(viewer);
        else
            makeFromLoadedMeshes(viewer);
    }
    syncImageCursor(viewer);
    requestRedisplay();
}
