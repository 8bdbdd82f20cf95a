// The panel's information lines at the bottom-left corner: the current slice
// and the selected mesh. The column grows upward, so the first line is the
// lowest.
#include "control_panel.h"
#include "layout_flags.h"
#include "caption_text.h"
#include "viewer.h"

namespace {

// A number of the record as a double; false when missing or not a number.
bool recordNumber(const varRef& record, const char* key, double& out)
{
    varRef v;
    if (!record.find(key, v)) return false;
    switch (v.type()) {
    case tFloat:
        out = v.rFloat();
        return true;
    case tDouble:
        out = v.rDouble();
        return true;
    case tInt:
        out = v.rInt();
        return true;
    default:
        return false;
    }
}

// Rows of an array entry of the record (its height); -1 when missing.
int recordRows(const varRef& record, const char* key)
{
    varRef v;
    if (!record.find(key, v) || v.type() != tArray) return -1;
    return v.rCa().height;
}

// Three numbers of the record: the first right-aligned in 5, then ", "-separated.
bool triple(CaptionText& text, const varRef& record, const char* const keys[3])
{
    double v[3];
    for (int i = 0; i < 3; ++i)
        if (!recordNumber(record, keys[i], v[i])) return false;
    text.general(v[0], 6, 5).text(", ").general(v[1]).text(", ").general(v[2]);
    return true;
}

void selectedMeshLines(nv::UIContext& ui, const MeshStorage& store)
{
    varRef meshes;
    if (!store.root.isSet() || store.root.type() != tNameSpace || !store.root.find("meshes", meshes) ||
        meshes.type() != tNameSpaceArray || store.selected >= meshes.rNsa().size())
        return;
    const varRef& record = meshes.rNsa()[store.selected];
    if (record.type() != tNameSpace) return;

    static const char* const centerKeys[3] = {"centerX", "centerY", "centerZ"};
    static const char* const sizeKeys[3] = {"sizeX", "sizeY", "sizeZ"};
    CaptionText text;
    if (triple(text.clear().text(" Sel Obj coord: "), record, centerKeys)) ui.label(nv::nullRect, text.c_str());
    ui.label(nv::nullRect, text.clear().text(" selected: ").integer(store.selected).c_str());
    const int vertices = recordRows(record, "vert");
    if (vertices >= 0) ui.label(nv::nullRect, text.clear().text(" vertices: ").integer(vertices, 5).c_str());
    const int triangles = recordRows(record, "verti");
    if (triangles >= 0) ui.label(nv::nullRect, text.clear().text(" triangles: ").integer(triangles).c_str());
    if (triple(text.clear().text(" Size: "), record, sizeKeys)) ui.label(nv::nullRect, text.c_str());
}

}  // namespace

void drawInformationLines(Viewer& viewer)
{
    nv::UIContext& ui = viewer.ui;
    ui.beginGroup(layout::kBottomLeftColumn);
    ui.beginFrame(nv::GroupDefault);
    if (viewer.imageSt) {
        CaptionText text;
        text.text(" image Number: ").integer(viewer.imageSt->currentSlice + 1, 5);
        ui.label(nv::nullRect, text.c_str());
    }
    if (viewer.meshSt && viewer.meshSt->selected >= 0) selectedMeshLines(ui, *viewer.meshSt);
    ui.endFrame();
    ui.endGroup();
}
