#include "colour_values.h"
#include "mesh_sets.h"
#include "mesh_storage.h"

namespace {

// The selected record, or an unset handle when there is none (also when the
// selection lies beyond the list). A missing "meshes" throws.
varRef selectedRecord(const MeshStorage& store)
{
    if (store.selected < 0) return varRef();
    const cNameSpaceArray& meshes = store.root["meshes"].rNsa();
    if (store.selected >= meshes.size()) return varRef();
    return meshes[store.selected];
}

}  // namespace

void MeshStorage::toggleSelectedMeshPaint()
{
    const varRef record = selectedRecord(*this);
    if (record.isSet()) flipPaint(record);
}

void MeshStorage::setSelectedMeshColor(int r, int g, int b)
{
    const varRef record = selectedRecord(*this);
    if (!record.isSet()) return;
    int* rgb = colourValues(record["color"]);
    rgb[0] = r;
    rgb[1] = g;
    rgb[2] = b;
}
