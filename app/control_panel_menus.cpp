// The panel's menu bar: one column per menu, its button first and, while the
// menu is open, its entries below it. One menu is open at a time.
#include <array>

#include "control_panel.h"
#include "layout_flags.h"
#include "manipulator.h"
#include "mesh_pick.h"
#include "viewer.h"
#include "viewer_commands.h"
#include "window_calls.h"

namespace {

// The menu's button; a click opens the menu alone or closes it. True while open.
bool menuButton(Viewer& viewer, const char* text, unsigned mask)
{
    if (viewer.ui.button(nv::nullRect, text)) {
        // A click on the open menu's button closes it; otherwise openMenu becomes this mask alone,
        // which closes whichever menu was open.
        viewer.openMenu = (viewer.openMenu & mask) ? MenuNone : mask;
        requestRedisplay();
    }
    // Returns the state after the click, so the entries appear in the same pass that opened the
    // menu.
    return (viewer.openMenu & mask) != 0;
}

bool entry(Viewer& viewer, const char* text) { return viewer.ui.button(nv::nullRect, text); }

void closeMenu(Viewer& viewer)
{
    viewer.openMenu = MenuNone;
    requestRedisplay();
}

void fileMenu(Viewer& viewer)
{
    if (!menuButton(viewer, "File", MenuFile)) return;
    if (entry(viewer, "Open Dicom Dir")) openDirDialog(viewer);
    if (entry(viewer, "Quit/Exit")) windowCalls.exitProgram(0);
}

void selectedMenu(Viewer& viewer)
{
    if (!menuButton(viewer, "Selected", MenuSelected)) return;
    MeshStorage* store = viewer.meshSt.get();
    if (entry(viewer, "MoveSelected to Junk D or Del")) {
        // Each entry acts only when a mesh store exists, but the menu closes either way.
        if (store) store->toggleSelectedMeshPaint();
        closeMenu(viewer);
    }
    if (entry(viewer, "Move Out of Selected to Junk CTRL-S")) {
        if (store) junkOutOfSelected(*store);
        closeMenu(viewer);
    }
    if (entry(viewer, "Move Out of Screen to Junk CTRL-D")) {
        if (store) junkOutOfScreen(*store);
        closeMenu(viewer);
    }
    if (entry(viewer, "Deselect (Esc)")) {
        if (store) store->selected = -1;
        closeMenu(viewer);
    }
}

struct Orientation {
    const char* name;
    nv::quaternion rotation;
};

// Fixed camera orientations; in a * b the rotation b acts first.
const std::array<Orientation, 6>& orientations()
{
    // Built once, on the first call. From Face and From Back apply their quarter turn about x
    // after From Left's rotation, because in a * b the rotation b acts first.
    static const std::array<Orientation, 6> table = [] {
        const float s = 1.4142135f;
        const float pi = 3.1415927f;
        const nv::quaternion fromLeft = nv::quatFromAxisAngle({s, 0, s}, pi);
        return std::array<Orientation, 6>{{
            {"From Up", nv::quatFromAxisAngle({0, 0, -1}, pi)},
            {"From Down", nv::quatFromAxisAngle({1, 0, 0}, pi)},
            {"From Right", nv::quatFromAxisAngle({-s, 0, s}, pi)},
            {"From Left", fromLeft},
            {"From Face", nv::quatFromAxisAngle({1, 0, 0}, pi / 2) * fromLeft},
            {"From Back", nv::quatFromAxisAngle({1, 0, 0}, -pi / 2) * fromLeft},
        }};
    }();
    return table;
}

void orientationMenu(Viewer& viewer)
{
    if (!menuButton(viewer, "Preset Orientation", MenuPresetOrientation)) return;
    for (const Orientation& preset : orientations()) {
        if (!entry(viewer, preset.name)) continue;
        // Replaces the examine manipulator's rotation outright, discarding the user's current
        // rotation.
        viewer.examine.getExamineManipulator()->rotation = preset.rotation;
        closeMenu(viewer);
    }
}

struct WindowLevel {
    const char* name;
    int window;
    int level;
};

const WindowLevel kWindowLevels[] = {
    {"P.F", 150, 35},     {"Brain", 70, 35},  {"IAC", 4095, 600},    {"Spine", 300, 60},
    {"Bone", 1600, 600},  {"Lung", 1600, -600}, {"Abdomen", 350, 0}, {"Liver", 200, 100},
};

void presetWLMenu(Viewer& viewer)
{
    if (!menuButton(viewer, "Preset WL", MenuPresetWL)) return;
    for (const WindowLevel& preset : kWindowLevels) {
        if (!entry(viewer, preset.name)) continue;
        // The preset window and level are stored only when a volume is loaded; the menu closes
        // either way.
        if (viewer.imageSt) {
            viewer.imageSt->window = preset.window;
            viewer.imageSt->level = preset.level;
        }
        closeMenu(viewer);
    }
}

// The level is the iso threshold of the march.
void makeMeshAtLevel(Viewer& viewer, int level)
{
    // Closes the menu before makeMesh runs. The level is set first so the march uses it, and
    // without a volume only makeMesh is called.
    viewer.openMenu = MenuNone;
    if (viewer.imageSt) viewer.imageSt->level = level;
    makeMesh(viewer);
}

void makeMeshMenu(Viewer& viewer)
{
    if (!menuButton(viewer, "Make Mesh", MenuMakeMesh)) return;
    if (entry(viewer, "Lung")) makeMeshAtLevel(viewer, -400);
    if (entry(viewer, "Bones")) makeMeshAtLevel(viewer, 200);
    if (entry(viewer, "Current (Enter)")) {
        viewer.openMenu = MenuNone;
        // Meshes at the volume's present level and leaves that level unchanged.
        makeMesh(viewer);
    }
}

}  // namespace

void drawMenuBar(Viewer& viewer)
{
    nv::UIContext& ui = viewer.ui;
    // The outer row lays the menu columns side by side, and each menu gets its own column group so
    // its entries stack under its button.
    ui.beginGroup(layout::kTopLeftRow);

    ui.beginGroup(layout::kTopLeftColumn);
    fileMenu(viewer);
    // The view column is drawn under the File button whether or not the File menu is open.
    drawViewColumn(viewer);
    ui.endGroup();

    ui.beginGroup(layout::kTopLeftColumn);
    selectedMenu(viewer);
    ui.endGroup();

    ui.beginGroup(layout::kTopLeftColumn);
    orientationMenu(viewer);
    ui.endGroup();

    // Without a volume the Preset WL column is not drawn at all.
    if (viewer.imageSt) {
        ui.beginGroup(layout::kTopLeftColumn);
        presetWLMenu(viewer);
        ui.endGroup();
    }

    ui.beginGroup(layout::kTopLeftColumn);
    makeMeshMenu(viewer);
    ui.endGroup();

    ui.beginGroup(layout::kTopLeftColumn);
    if (ui.button(nv::nullRect, "Help (F1)")) {
        // Takes effect on the next pass, when drawControlPanel shows only the help text.
        viewer.showHelp = true;
        requestRedisplay();
    }
    ui.endGroup();

    ui.endGroup();
}
