// The panel's frame, help mode and menu bar: which menus exist, one open
// menu at a time, and what every entry does.
#include <algorithm>
#include <string>
#include <vector>

#include "dir_dialog.h"
#include "help_text.h"
#include "meshfiles_fixtures.h"
#include "mess_box.h"
#include "panel_fixture.h"

namespace {

// Buttons of the menu bar (those on the "File" button's row), left to right.
std::vector<std::string> menuBar(const PassPainter& painter)
{
    // Keeps the last "File" button drawn and then every button at its y, so entries in the columns
    // below the bar are left out. Sorting by x gives left-to-right order whatever order they were
    // drawn in. Returns empty when no "File" button was drawn.
    const PaintCall* file = nullptr;
    for (const PaintCall& c : painter.calls)
        if (c.op == PaintOp::Button && c.text == "File") file = &c;
    std::vector<PaintCall> row;
    if (!file) return {};
    for (const PaintCall& c : painter.calls)
        if (c.op == PaintOp::Button && c.r.y == file->r.y) row.push_back(c);
    std::sort(row.begin(), row.end(), [](const PaintCall& a, const PaintCall& b) { return a.r.x < b.r.x; });
    std::vector<std::string> texts;
    for (const PaintCall& c : row) texts.push_back(c.text);
    return texts;
}

// Adds nothing to the panel fixture; the name only groups these tests.
class PanelMenus : public PanelTest {};

TEST_F(PanelMenus, TheBarShowsPresetWLOnlyWithAVolume)
{
    EXPECT_EQ(menuBar(painter),
              (std::vector<std::string>{"File", "Selected", "Preset Orientation", "Make Mesh", "Help (F1)"}));
    const PaintCall* file = panel->find("File");
    ASSERT_TRUE(file);
    // The bar is a row at the top-left corner of the panel area, inset by
    // the border (25) and the group margins.
    EXPECT_EQ(file->r.x, 25 + 3 * 5);
    // The window is 900 pixels high with y growing upward, so the button's top edge sits at 900 -
    // 25 - 5 = 870.
    EXPECT_EQ(file->r.y + file->r.h, 900 - 25 - 5);

    withVolume(blockVolume());
    EXPECT_EQ(menuBar(painter), (std::vector<std::string>{"File", "Selected", "Preset Orientation", "Preset WL",
                                                          "Make Mesh", "Help (F1)"}));
    EXPECT_EQ(v().ui.groupIndex, 0) << "every group closed";
}

// Clicking a second menu switches to it, and clicking the open menu again closes it; in each state
// only the open menu's entries are drawn.
TEST_F(PanelMenus, OneMenuIsOpenAtATime)
{
    withVolume(blockVolume());
    EXPECT_FALSE(panel->shows("Open Dicom Dir"));

    panel->click("File");
    EXPECT_EQ(v().openMenu, MenuFile);
    EXPECT_TRUE(panel->shows("Open Dicom Dir"));
    EXPECT_TRUE(panel->shows("Quit/Exit"));
    const PaintCall* file = panel->find("File");
    const PaintCall* open = panel->find("Open Dicom Dir");
    EXPECT_EQ(open->r.x, file->r.x);
    // With y growing upward, each entry sits one 5-pixel gap below the one above it.
    EXPECT_EQ(open->r.y, file->r.y - 5 - open->r.h) << "entries follow the button in its column";

    panel->click("Preset WL");
    EXPECT_EQ(v().openMenu, MenuPresetWL);
    EXPECT_FALSE(panel->shows("Open Dicom Dir"));
    EXPECT_TRUE(panel->shows("Bone"));

    panel->click("File");
    EXPECT_EQ(v().openMenu, MenuFile);
    EXPECT_FALSE(panel->shows("Bone"));

    panel->click("File");
    EXPECT_EQ(v().openMenu, MenuNone);
    EXPECT_FALSE(panel->shows("Open Dicom Dir"));
    // At least one redisplay is expected for each of the four clicks.
    EXPECT_GE(callLog().redisplays, 4);
}

TEST_F(PanelMenus, PresetWLEntriesSetWindowAndLevel)
{
    struct Preset {
        const char* name;
        int window, level;
    };
    // These are the window and level each entry is expected to set.
    const Preset presets[] = {{"P.F", 150, 35},   {"Brain", 70, 35},    {"IAC", 4095, 600},   {"Spine", 300, 60},
                              {"Bone", 1600, 600}, {"Lung", 1600, -600}, {"Abdomen", 350, 0}, {"Liver", 200, 100}};
    withVolume(blockVolume());
    for (const Preset& p : presets) {
        panel->click("Preset WL");
        // The count is taken after the menu is open, so any increase comes from the entry itself.
        const int redisplays = callLog().redisplays;
        panel->click(p.name);
        EXPECT_EQ(v().imageSt->window, p.window) << p.name;
        EXPECT_EQ(v().imageSt->level, p.level) << p.name;
        EXPECT_EQ(v().openMenu, MenuNone) << p.name;
        EXPECT_GT(callLog().redisplays, redisplays) << p.name;
        // Widgets drawn after the menu already show the new value.
        EXPECT_TRUE(panel->shows("Window : " + std::to_string(p.window))) << p.name;
    }
}

TEST_F(PanelMenus, OrientationPresetsReplaceOnlyTheRotation)
{
    struct Preset {
        const char* name;
        float x, y, z, w;
    };
    // The expected w components are compared within 1e-7 rather than exactly.
    const float c = -4.371139e-08f;
    const Preset presets[] = {{"From Up", 0, 0, -1, c},
                              {"From Down", 1, 0, 0, c},
                              {"From Right", -0.7071068f, 0, 0.7071068f, c},
                              {"From Left", 0.7071068f, 0, 0.7071068f, c},
                              {"From Face", 0.5f, -0.5f, 0.5f, -0.5f},
                              {"From Back", 0.5f, 0.5f, 0.5f, 0.5f}};
    nv::ExamineManipulator& camera = v().examine.examineManipulator;
    // Pan and dolly are set to odd values and checked after the loop, which shows that a preset
    // leaves them alone.
    camera.pan = {1, 2, 3};
    camera.dolly = {0, 0, -777};
    for (const Preset& p : presets) {
        // Whatever the rotation was before.
        camera.rotation = {0.1f, -0.7f, 0.3f, 0.64f};
        panel->click("Preset Orientation");
        panel->click(p.name);
        EXPECT_NEAR(camera.rotation.x, p.x, 1e-7) << p.name;
        EXPECT_NEAR(camera.rotation.y, p.y, 1e-7) << p.name;
        EXPECT_NEAR(camera.rotation.z, p.z, 1e-7) << p.name;
        EXPECT_NEAR(camera.rotation.w, p.w, 1e-7) << p.name;
        EXPECT_EQ(v().openMenu, MenuNone);
    }
    EXPECT_FLOAT_EQ(camera.pan.y, 2);
    EXPECT_FLOAT_EQ(camera.dolly.z, -777);
}

TEST_F(PanelMenus, MakeMeshEntriesMarchAtTheirLevel)
{
    const struct {
        const char* entry;
        int level;  // the display level and iso threshold of the march
    } cases[] = {{"Lung", -400}, {"Bones", 200}, {"Current (Enter)", 123}};
    withVolume(blockVolume());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // The level is reset on every round so the "Current" case has a known 123 to keep, and the
        // fixed entries visibly override it.
        v().imageSt->level = 123;
        panel->click("Make Mesh");
        EXPECT_TRUE(panel->shows(c.entry));
        // Swallows what the march prints to standard output.
        CapturedStream out(std::cout);
        panel->click(c.entry);
        EXPECT_EQ(v().imageSt->level, c.level);
        // The header's "thresh" follows the level, so the display level and the iso threshold stay
        // equal.
        EXPECT_EQ(v().imageSt->header["thresh"].rInt(), c.level);
        EXPECT_EQ(v().openMenu, MenuNone);
        ASSERT_TRUE(store().root.exists("meshes"));
        EXPECT_GE(store().root["meshes"].rNsa().size(), 1);
        // No message box was raised, so the march reported no error.
        EXPECT_FALSE(messBox);
    }
}

TEST_F(PanelMenus, MakeMeshWithoutAVolumePreparesTheStoreAndKeepsNoLevel)
{
    loadSquares({{{0, 0, 0}, 4.0f}});
    panel->pass();
    panel->click("Make Mesh");
    CapturedStream out(std::cout);
    panel->click("Lung");
    // The entry still runs without a volume, but no image state is created, so no level is kept.
    EXPECT_FALSE(v().imageSt);
    EXPECT_EQ(v().openMenu, MenuNone);
    // Framed on the store's box: 500 / 8.
    EXPECT_FLOAT_EQ(v().zoom, 62.5f);
}

TEST_F(PanelMenus, SelectedEntriesActOnTheSelection)
{
    loadSquares({{{0, 0, 0}, 4.0f}, {{500, 0, 0}, 4.0f}});
    store().selected = 0;
    panel->pass();
    panel->click("Selected");
    EXPECT_EQ(v().openMenu, MenuSelected);
    panel->click("MoveSelected to Junk D or Del");
    EXPECT_EQ(store().root["meshes"][0]["disablePaint"].rInt(), 1);
    EXPECT_EQ(v().openMenu, MenuNone);

    // Clearing the flag on mesh 0 lets the next entry show that it hides the other mesh and leaves
    // the selection alone.
    store().root["meshes"][0]["disablePaint"].rInt() = 0;
    panel->click("Selected");
    panel->click("Move Out of Selected to Junk CTRL-S");
    EXPECT_EQ(store().root["meshes"][0]["disablePaint"].rInt(), 0);
    EXPECT_EQ(store().root["meshes"][1]["disablePaint"].rInt(), 1);

    panel->click("Selected");
    EXPECT_TRUE(panel->shows("Move Out of Screen to Junk CTRL-D"));
    // The "Deselect (Esc)" entry sets the selection to -1 and closes the menu.
    panel->click("Deselect (Esc)");
    EXPECT_EQ(store().selected, -1);
    EXPECT_EQ(v().openMenu, MenuNone);
}

TEST_F(PanelMenus, OpenDicomDirOpensTheDialogAndFinishesThePass)
{
    panel->click("File");
    const int redisplays = callLog().redisplays;
    const PaintCall* open = panel->find("Open Dicom Dir");
    ASSERT_TRUE(open);
    const nv::Rect r = open->r;
    // The press and the release both land 5 pixels inside the entry, so the dialog opens in the
    // middle of a pass.
    panel->pressAt(r.x + 5, r.y + 5);
    panel->releaseAt(r.x + 5, r.y + 5);
    ASSERT_TRUE(dirDialog);
    EXPECT_TRUE(dirDialog->dirsOnly);
    EXPECT_EQ(dirDialog->width, 1024);
    EXPECT_EQ(dirDialog->height, 900);
    EXPECT_EQ(dirDialog->ui.window.w, 1024);
    EXPECT_EQ(dirDialog->ui.window.h, 900);
    // The dialog lists directories only, takes the window's size, and starts at the current
    // directory.
    EXPECT_STREQ(dirDialog->path, currentDirectory().c_str());
    EXPECT_EQ(v().openMenu, MenuNone);
    // At least two redisplays are expected from this click.
    EXPECT_GE(callLog().redisplays, redisplays + 2);
    // The pass of the click still drew the rest of the panel.
    EXPECT_TRUE(panel->shows("Help (F1)"));
    EXPECT_TRUE(panel->shows("Junk"));
}

TEST_F(PanelMenus, QuitExitEndsTheProgram)
{
    panel->click("File");
    panel->click("Quit/Exit");
    // Exactly one exit, with status 0, is recorded.
    EXPECT_EQ(callLog().exits, std::vector<int>{0});
}

TEST_F(PanelMenus, HelpModeShowsOnlyTheHelpTextUntilTheNextKey)
{
    panel->click("Help (F1)");
    EXPECT_TRUE(v().showHelp);
    panel->pass();
    // In help mode, no buttons and no check buttons are drawn.
    EXPECT_EQ(painter.callsOf(PaintOp::Button).size(), 0u);
    EXPECT_EQ(painter.callsOf(PaintOp::CheckButton).size(), 0u);
    const std::vector<PaintCall> labels = painter.callsOf(PaintOp::Label);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, helpText);
    // Only the help frame: the panel area's frame stays open, its border undrawn.
    EXPECT_EQ(painter.callsOf(PaintOp::Frame).size(), 1u);

    // A click where "File" was reaches no control.
    panel->clickAt(40, 900 - 45);
    EXPECT_EQ(v().openMenu, MenuNone);
    EXPECT_TRUE(v().showHelp);

    // The next key hides the help; its own pass draws the panel again.
    panel->painter.calls.clear();
    key('b');
    EXPECT_FALSE(v().showHelp);
    EXPECT_TRUE(panel->shows("File"));
}

}  // namespace
