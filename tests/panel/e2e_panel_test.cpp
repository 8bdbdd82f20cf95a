// The real program under its own X server, driven through its control panel
// and the open-directory dialog with real X input. Where to click and what a
// widget's text looks like come from the same passes run here on a copy of
// the program's state (see panel_mirror.h).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

#include "glut_text_end.h"
#include "help_text.h"
#include "meshfiles_fixtures.h"
#include "program_copy.h"

namespace fs = std::filesystem;

namespace {

class PanelRun : public ProgramRun {
protected:
    void click(const std::pair<int, int>& at)
    {
        ASSERT_GT(at.first, 0);
        session.click(1, at.first, at.second);
    }
    // Waits until the window shows the widget's text.
    bool waitFor(const WidgetImage& w, bool exact = true)
    {
        bool ok = false;
        last = grabUntil([&](const Screenshot& s) { return showsText(s, w, exact); }, &ok);
        if (!ok) last.save("e2e_panel_failed");
        return ok;
    }

    // "File", then "Open Dicom Dir"; false when a step did not show.
    bool openDialog(ViewerCopy& copy)
    {
        if (!waitFor(copy.panel.widget("File"))) return false;
        click(copy.panel.target("File"));
        copy.v.openMenu = MenuFile;
        if (!waitFor(copy.panel.widget("Open Dicom Dir"))) return false;
        click(copy.panel.target("Open Dicom Dir"));
        copy.v.openMenu = MenuNone;
        return true;
    }

    Screenshot last;
};

TEST_F(PanelRun, OpenADirectoryReadAnotherSeriesPresetsMeshesAndHelp)
{
    // Two series of a head in work/studies/phantom.
    const std::string dir = work / "studies/phantom";
    dicomfx::Phantom big = e2eHead();
    dicomfx::Phantom small = e2eSmallHead();
    small.seriesNumber = 2;
    small.namePrefix = "small";
    dicomfx::writePhantomSeries(dir, big);
    dicomfx::writePhantomSeries(dir, small);
    fs::create_directories(work / "other");

    auto app = start({});
    ASSERT_TRUE(windowUp()) << app->err();
    ViewerCopy copy;
    ASSERT_TRUE(openDialog(copy));

    // The dialog lists the working directory: into "studies", then "phantom", "OK".
    {
        DialogCopy dialog(work.path());
        ASSERT_TRUE(waitFor(dialog.pass.widget("studies")));
        last.save("e2e_panel_1_dialog");
        click(dialog.pass.target("studies"));
    }
    {
        DialogCopy dialog(work / "studies");
        ASSERT_TRUE(waitFor(dialog.pass.widget("phantom")));
        click(dialog.pass.target("phantom"));
    }
    {
        DialogCopy dialog(dir);
        ASSERT_TRUE(waitFor(dialog.pass.widget("..")));
        click(dialog.pass.target("OK"));
    }

    // The volume loads: the slice view and the series buttons.
    copy.load(dir, 1);
    ASSERT_TRUE(waitFor(copy.panel.widget(">     1    64"))) << app->out();
    EXPECT_GT(last.count(124, 100, 776, 700, nonBlack), 20000) << "the slice view";
    EXPECT_TRUE(showsText(last, copy.panel.widget("Window : 1000")));
    EXPECT_TRUE(showsText(last, copy.panel.widget("Dicom entries"), false));
    EXPECT_TRUE(showsText(last, copy.panel.widget("      2    32")));
    last.save("e2e_panel_2_loaded");

    // The second series is read again from the cached scan.
    click(copy.panel.target("      2    32"));
    copy.load(dir, 2);
    ASSERT_TRUE(waitFor(copy.panel.widget(">     2    32"))) << app->out();
    EXPECT_TRUE(showsText(last, copy.panel.widget("      1    64")));
    EXPECT_NE(app->out().find("rInit::"), std::string::npos) << "read with the cached scan";

    // "Preset WL", "Bone": the window button reads 1600.
    click(copy.panel.target("Preset WL"));
    copy.v.openMenu = MenuPresetWL;
    ASSERT_TRUE(waitFor(copy.panel.widget("Bone")));
    click(copy.panel.target("Bone"));
    copy.v.openMenu = MenuNone;
    const WidgetImage window1000 = copy.panel.widget("Window : 1000");
    copy.v.imageSt->window = 1600;
    copy.v.imageSt->level = 600;
    ASSERT_TRUE(waitFor(copy.panel.widget("Window : 1600")));
    EXPECT_FALSE(showsText(last, window1000));
    EXPECT_TRUE(showsText(last, copy.panel.widget("Level : 600")));

    // "Make Mesh", "Bones": meshes appear at level 200.
    EXPECT_LT(last.count(300, 100, 600, 700, coloured), 2000);
    click(copy.panel.target("Make Mesh"));
    copy.v.openMenu = MenuMakeMesh;
    ASSERT_TRUE(waitFor(copy.panel.widget("Bones")));
    click(copy.panel.target("Bones"));
    copy.v.openMenu = MenuNone;
    copy.v.imageSt->level = 200;
    bool ok = false;
    last = grabUntil([](const Screenshot& s) { return s.count(300, 100, 600, 700, coloured) > 10000; }, &ok);
    last.save("e2e_panel_3_meshes");
    ASSERT_TRUE(ok) << app->out();
    EXPECT_TRUE(showsText(last, copy.panel.widget("Level : 200")));

    // F1 shows the help text in place of the panel; the next key hides it.
    const WidgetImage file = copy.panel.widget("File");
    copy.v.showHelp = true;
    const WidgetImage help = copy.panel.widget(helpText);
    copy.v.showHelp = false;
    ASSERT_TRUE(help.found);
    tap("F1");
    ASSERT_TRUE(waitFor(help, false));
    EXPECT_FALSE(showsText(last, file));
    last.save("e2e_panel_4_help");
    // A key without a command of its own still takes the help off the screen.
    tap("b");
    ASSERT_TRUE(waitFor(file));
    last.save("e2e_panel_5_panel");

    quit(*app);
}

// Keys that reach the program as no widget key (Super_L as a special key of
// its own, Ctrl+Space as character 0) leave the typed path whole.
TEST_F(PanelRun, KeysWithoutAWidgetKeyLeaveTheDialogPathWhole)
{
    const std::string dir = work / "phantom";
    dicomfx::writePhantomSeries(dir, e2eSmallHead());

    auto app = start({});
    ASSERT_TRUE(windowUp()) << app->err();
    ViewerCopy copy;
    ASSERT_TRUE(openDialog(copy));

    DialogCopy dialog(work.path());
    const std::string cwd = dialog.dialog->path;
    ASSERT_TRUE(waitFor(dialog.pass.widget("phantom")));
    // The caret goes into the middle of the path; then End and "/phantom".
    // The pointer stays on the line: a key moves the widgets' cursor to the
    // pointer, and a release seen away from the line would drop its focus.
    click(dialog.pass.target(cwd));
    session.tap("Super_L");
    session.tap("space", {"Control_L"});
    session.tap("Super_R");
    session.tap("End");
    for (const char* k : {"slash", "p", "h", "a", "n", "t", "o", "m"}) session.tap(k);
    // The line shows the whole typed path (a NUL would have cut it at the caret).
    std::snprintf(dialog.dialog->path, sizeof dialog.dialog->path, "%s", dir.c_str());
    ASSERT_TRUE(waitFor(dialog.pass.widget(dir), false)) << app->out();
    click(dialog.pass.target("OK"));

    copy.load(dir, 1);
    ASSERT_TRUE(waitFor(copy.panel.widget("Window : 1000"))) << app->out();
    EXPECT_GT(last.count(124, 100, 776, 700, nonBlack), 20000) << "the slice view";
    quit(*app);
    // The last trace of the line (standard output is complete once it ended).
    const std::string out = app->out();
    const size_t typed = out.rfind(" text\n");
    ASSERT_NE(typed, std::string::npos);
    ASSERT_GE(typed, dir.size());
    EXPECT_EQ(out.substr(typed - dir.size(), dir.size()), dir);
}

// A working directory 300 characters long with 5,000 sub-directories: the
// dialog's line shows the end of the path (as GLUT draws that end alone),
// and a real click on "Cancel" closes the dialog.
TEST_F(PanelRun, ThousandsOfDirectoriesAndALongPathLeaveCancelClickable)
{
    std::string deep = work.path();
    while (deep.size() < 300) deep += "/" + std::string(std::min<size_t>(60, 300 - deep.size() - 1), 's');
    ASSERT_EQ(deep.size(), 300u);
    ASSERT_NE(deep.back(), '/');
    fs::create_directories(deep);
    for (int i = 0; i < 5000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "/d%04d", i);
        fs::create_directory(deep + name);
    }

    ChildProcess app({volmeshPath()}, deep, {"DISPLAY=" + server.display()});
    ASSERT_TRUE(windowUp()) << app.err();
    ViewerCopy copy;
    ASSERT_TRUE(openDialog(copy));

    std::unique_ptr<DialogCopy> dialog;
    {
        CapturedStream quiet(std::cout);
        dialog = std::make_unique<DialogCopy>(deep);
    }
    ASSERT_EQ(std::string(dialog->dialog->path), deep);
    const WidgetImage line = dialog->pass.widget(deep);
    ASSERT_TRUE(line.found);
    ASSERT_TRUE(waitFor(line)) << app.out();
    last.save("e2e_dialog_many_dirs");

    // The end of the path that fits the line's text rect, measured here.
    const size_t first = fittingEndStart(deep, line.rt.w);
    ASSERT_GT(first, 0u);
    // The same text alone, as a path that fits, is drawn at the same place.
    const auto alone = [&](const std::string& text) {
        std::snprintf(dialog->dialog->path, sizeof dialog->dialog->path, "%s", text.c_str());
        return dialog->pass.widget(text);
    };
    EXPECT_TRUE(showsText(last, alone(deep.substr(first)), false)) << "the end of the path";
    EXPECT_FALSE(showsText(last, alone(deep.substr(0, deep.size() - first)), false)) << "not its start";
    std::snprintf(dialog->dialog->path, sizeof dialog->dialog->path, "%s", deep.c_str());

    click(dialog->pass.target("Cancel"));
    ASSERT_TRUE(waitFor(copy.panel.widget("File"))) << "the dialog closed";
    last.save("e2e_dialog_many_dirs_cancelled");
    quit(app);
}

}  // namespace
