/*
 * Prepares a loaded mesh tree for display. Depending on the flags, it computes boxes, welds
 * duplicate vertices of the first record, and splits the first record into parts. It always
 * computes smoothed normals, fills normals for records lacking them, recomputes boxes, and reports
 * the box around all records through center and size. Every record ends with a "disablePaint" key,
 * 0 where absent, placing it in the normal set.
 */
#include "mesh_prepare.h"

#include <algorithm>
#include <cstdlib>

#include "mesh_box.h"
#include "mesh_rows.h"
#include "mesh_split.h"
#include "mesh_storage.h"
#include "scope_timer.h"
#include "smoothed_normals.h"
#include "vertex_weld.h"

namespace {

// The record's box centre and size keys.
void readBox(const varRef& record, float center[3], float size[3])
{
    center[0] = record["centerX"].rFloat();
    center[1] = record["centerY"].rFloat();
    center[2] = record["centerZ"].rFloat();
    size[0] = record["sizeX"].rFloat();
    size[1] = record["sizeY"].rFloat();
    size[2] = record["sizeZ"].rFloat();
}

}  // namespace

void computeMeshNormals(const varRef& record, int threads)
{
    const TripleRows<float> vert = floatRows(record, "vert");
    const TripleRows<int> verti = intRows(record, "verti");
    const int n = vert.count;
    const SmoothedNormals smoothing(verti.data, verti.count, n, threads);
    varRef norm;
    // An existing "norm" is reused only if it is a float array of exactly n rows of 3; otherwise
    // it is replaced.
    if (!record.find("norm", norm) || norm.type() != tArray || norm.rCa().elemType != tFloat ||
        norm.rCa().width != 3 || norm.rCa().height != n || norm.rCa().depth != 1) {
        record.remove("norm", false);
        record.add("norm", cArray());
        record["norm"].rCa().create(tFloat, 3, n, 1);
    }
    float* normals = record["norm"].rCa().ptr<float>();
    if (n > 0 && !normals) throw "mesh normals: out of memory";
    smoothing.compute(vert.data, normals);
}

void prepareMeshTree(varRef& root, float center[3], float size[3], bool scale, bool weld, bool split, int threads)
{
    if (!root.exists("meshes")) return;
    // Seeds rand, so the random sequence meshColour draws on starts the same after each
    // preparation.
    srand(1);
    cNameSpaceArray& meshes = root["meshes"].rNsa();
    if (meshes.size() == 0) return;
    const varRef record0 = meshes[0];
    record0["vert"];

    if (scale) {
        ScopeTimer timer("xr_scale");
        xr_objects_info(root, threads);
        // center and size briefly hold the first record's box; the union below overwrites them.
        readBox(record0, center, size);
    }
    if (weld) {
        ScopeTimer timer("remove_duplicated_vert");
        remove_duplicated_vert(record0.rNs(), threads);
    }
    {
        ScopeTimer timer("meshNormals");
        // Normals come before the split: records appended by the split index record 0's vertices
        // and carry no "vert", so the loop below skips them.
        computeMeshNormals(record0, threads);
    }
    if (split) xr_split_objects_recreate(root, threads);
    {
        ScopeTimer timer("meshNormals1");
        for (int r = 0; r < meshes.size(); ++r) {
            const varRef record = meshes[r];
            if (record.exists("vert") && !record.exists("norm")) computeMeshNormals(record, threads);
        }
    }
    // Boxes are recomputed because the split changes which triangles each record holds.
    xr_objects_info(root, threads);

    try {
        float lo[3] = {100000, 100000, 100000};
        float hi[3] = {-100000, -100000, -100000};
        for (int r = 0; r < meshes.size(); ++r) {
            readBox(meshes[r], center, size);
            for (int a = 0; a < 3; ++a) {
                // Each record adds centre ± half size on each axis to the union.
                lo[a] = std::min(lo[a], center[a] - size[a] / 2);
                hi[a] = std::max(hi[a], center[a] + size[a] / 2);
            }
        }
        for (int a = 0; a < 3; ++a) {
            center[a] = (hi[a] + lo[a]) / 2;
            size[a] = hi[a] - lo[a];
        }
    } catch (...) {
        // On a read failure the tree is dumped, and center and size keep whatever was last
        // written.
        root.dump("catch::");
    }

    for (int r = 0; r < meshes.size(); ++r)
        if (!meshes[r].exists("disablePaint")) meshes[r].add("disablePaint", 0);
}

void prepareMeshes(MeshStorage& store, bool scale, bool weld, bool split)
{
    prepareMeshTree(store.root, store.center, store.size, scale, weld, split);
}
