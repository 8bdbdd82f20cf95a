/*
 * Marks shown mesh records as junk by flipping their paint. junkOutOfScreen flips those whose
 * centre projects outside the saved viewport, and junkOutOfSelected flips those that do not fit
 * within the selected record's box. Both read centres and sizes from the records' float fields.
 * Both swallow any exception, which keeps the flips already made.
 */
#include <GL/glu.h>

#include <cmath>

#include "mesh_pick.h"
#include "mesh_sets.h"
#include "mesh_storage.h"

namespace {

struct Box {
    float centre[3];
    float size[3];
};

Box boxOf(const varRef& record)
{
    return Box{{record["centerX"].rFloat(), record["centerY"].rFloat(), record["centerZ"].rFloat()},
               {record["sizeX"].rFloat(), record["sizeY"].rFloat(), record["sizeZ"].rFloat()}};
}

// Centre inside the selected box and no side above about its size.
bool staysWith(const Box& selected, const Box& other)
{
    for (int a = 0; a < 3; ++a) {
        const float half = selected.size[a] * 0.5f;
        // Written with negation so that a NaN centre or size fails the test; the 0.49 factor lets
        // a side reach up to about 1.02 times the selected size.
        if (!(std::fabs(other.centre[a] - selected.centre[a]) < half) || !(0.49f * other.size[a] <= half))
            return false;
    }
    return true;
}

// The projection of a record's centre lies outside the saved viewport; a
// centre that cannot be projected (in the eye's plane) counts as outside.
bool offScreen(const MeshStorage& store, const varRef& record)
{
    double wx, wy, wz;
    if (!gluProject(record["centerX"].rFloat(), record["centerY"].rFloat(), record["centerZ"].rFloat(),
                    store.modelMatrix, store.projMatrix, store.viewport, &wx, &wy, &wz))
        return true;
    const int* v = store.viewport;
    return wy > v[3] || wy < v[1] || wx > v[2] || wx < v[0];
}

}  // namespace

void junkOutOfScreen(MeshStorage& store)
{
    try {
        if (!store.root.exists("meshes")) return;
        const cNameSpaceArray& meshes = store.root["meshes"].rNsa();
        for (int i = 0; i < meshes.size(); ++i) {
            const varRef& record = meshes[i];
            if (isShown(record, store.junkView) && offScreen(store, record)) flipPaint(record);
        }
    } catch (...) {
    }
}

void junkOutOfSelected(MeshStorage& store)
{
    // A negative selection means none, and an index past the array is ignored as well.
    if (store.selected < 0) return;
    try {
        const cNameSpaceArray& meshes = store.root["meshes"].rNsa();
        if (store.selected >= meshes.size()) return;
        const Box selected = boxOf(meshes[store.selected]);
        for (int i = 0; i < meshes.size(); ++i) {
            const varRef& record = meshes[i];
            // The selected record itself and records that are not shown are never flipped.
            if (i == store.selected || !isShown(record, store.junkView)) continue;
            if (!staysWith(selected, boxOf(record))) flipPaint(record);
        }
    } catch (...) {
    }
}
