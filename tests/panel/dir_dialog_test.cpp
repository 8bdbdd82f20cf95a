// The open-directory dialog's widget pass: directory, file and root columns
// with their wrapping, captions, the path line, "Reject", "OK" and "Cancel".
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dir_dialog.h"
#include "dir_listing.h"
#include "meshfiles_fixtures.h"
#include "options.h"
#include "panel_fixture.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

void makeDir(const std::string& path) { fs::create_directories(path); }
// The file gets one byte, "x", so it is not empty.
void makeFile(const std::string& path) { std::ofstream(path) << "x"; }

// Each test owns a temporary directory, a recording painter, a working-directory guard, the dialog
// and a driver that draws it.
class DialogTest : public ViewerTest {
protected:
    void TearDown() override
    {
        // The driver goes first because its lambda uses dialog and it holds dialog->ui; then the
        // dialog, then the working-directory guard, all before the base fixture's teardown.
        driver.reset();
        dialog.reset();
        workDir.reset();
        ViewerTest::TearDown();
    }

    // A dialog in `dir` at the window size w x h, drawn once.
    void open(const std::string& dir, bool dirsOnly, int w = 1024, int h = 900)
    {
        // The dialog lists the working directory, so that directory is entered before the dialog
        // is built.
        workDir = std::make_unique<ScopedWorkDir>(dir);
        // Whatever the constructor writes to std::cout is collected here rather than printed.
        CapturedStream out(std::cout);
        dialog = std::make_unique<DirDialog>(dirsOnly);
        dialog->width = w;
        dialog->height = h;
        dialog->ui.reshape(w, h);
        // Each pass of the driver calls dialog->draw() and records the widgets into painter.
        driver = std::make_unique<WidgetDriver>(dialog->ui, painter, [this] { dialog->draw(); });
        driver->pass();
    }

    // Sub-directories of the temp dir named by a printf format of their number.
    void makeNumberedDirs(int count, const char* format)
    {
        for (int i = 0; i < count; ++i) {
            // The 16 bytes hold names such as "d0000"; snprintf cuts anything longer.
            char name[16];
            std::snprintf(name, sizeof name, format, i);
            makeDir(temp / name);
        }
    }

    void close()
    {
        driver.reset();
        dialog.reset();
        workDir.reset();
    }

    // The path as if typed into the line (the keys' own test is elsewhere).
    void setPath(const std::string& text)
    {
        // Writes straight into the dialog's fixed buffer, cut to its size, and then a pass draws
        // the new line.
        std::snprintf(dialog->path, sizeof dialog->path, "%s", text.c_str());
        driver->pass();
    }

    // The outline of the innermost frame drawn around the widget (its
    // margin included).
    nv::Rect frameAround(const PaintCall& widget) const
    {
        nv::Rect found;
        for (const PaintCall& c : painter.callsOf(PaintOp::Frame)) {
            // The frame's rectangle is widened by its margin on every side, so the outline is
            // compared, not the inner rectangle.
            const nv::Rect r{c.r.x - c.margin, c.r.y - c.margin, c.r.w + 2 * c.margin, c.r.h + 2 * c.margin};
            const bool holds = r.x <= widget.r.x && widget.r.x + widget.r.w <= r.x + r.w && r.y <= widget.r.y &&
                               widget.r.y + widget.r.h <= r.y + r.h;
            // Keeps the smallest frame that wholly contains the widget. found.w == 0 means none
            // has been found yet, so an empty Rect is returned when no frame holds it.
            if (holds && (found.w == 0 || r.w * r.h < found.w * found.h)) found = r;
        }
        return found;
    }

    // Buttons of the directory (and file) columns: those left of the window's middle.
    std::vector<PaintCall> columnButtons() const
    {
        std::vector<PaintCall> out;
        for (const PaintCall& c : painter.callsOf(PaintOp::Button))
            if (c.r.x < 512 && c.text != "OK" && c.text != "Cancel") out.push_back(c);
        return out;
    }

    TempDir temp;
    PassPainter painter;
    std::unique_ptr<ScopedWorkDir> workDir;
    std::unique_ptr<DirDialog> dialog;
    std::unique_ptr<WidgetDriver> driver;
};

TEST_F(DialogTest, TwoHundredDirectoriesWrapIntoColumnsAtTheLimit)
{
    makeNumberedDirs(200, "d%03d");
    open(temp.path(), true);
    const std::vector<PaintCall> buttons = columnButtons();
    ASSERT_EQ(buttons.size(), 201u);  // ".." and the 200
    EXPECT_EQ(buttons[0].text, "..");
    EXPECT_EQ(buttons[1].text, "d000");

    // Columns by x, in drawing order. 29 buttons are 29 x 22 + 28 x 5 = 778
    // pixels high, the first height beyond 900 - 50 - 80 = 770.
    std::map<int, std::vector<PaintCall>> columns;
    // std::map orders its keys, so the columns come out left to right, each in drawing order.
    for (const PaintCall& c : buttons) columns[c.r.x].push_back(c);
    ASSERT_EQ(columns.size(), 7u);
    int index = 0;
    // Rectangles run with y upward, so r.y + r.h is a button's top edge, and every column must
    // start at the height of "..".
    int top = buttons[0].r.y + buttons[0].r.h;
    for (const auto& [x, column] : columns) {
        // 201 buttons = 6 * 29 + 27.
        EXPECT_EQ(column.size(), index < 6 ? 29u : 27u) << "column " << index;
        EXPECT_EQ(column.front().r.y + column.front().r.h, top) << "column " << index;
        // Column n begins with button 29 * n of the drawing order.
        EXPECT_EQ(column.front().text, buttons[29 * index].text);
        ++index;
    }
    // The first column's last button lies 778 below the top, as worked out above.
    EXPECT_EQ(columns.begin()->second.back().r.y, top - 778);
}

TEST_F(DialogTest, LongNamesShowTwentyFourCharactersAndClickIntoTheFullName)
{
    const std::string name = "a_directory_named_beyond_24_characters";
    makeDir(temp / name);
    open(temp.path(), true);
    // Only the first 24 characters of the name are drawn.
    EXPECT_FALSE(driver->shows(name));
    ASSERT_TRUE(driver->shows(name.substr(0, 24)));
    // The redisplay count is kept to check that the click asks for a redraw.
    const int redisplays = callLog().redisplays;
    driver->click(name.substr(0, 24));
    // canonical resolves any links in the temporary path, so the string matches the working
    // directory the dialog changes into.
    const std::string inside = fs::canonical(temp / name).string();
    EXPECT_EQ(currentDirectory(), inside);
    EXPECT_STREQ(dialog->path, inside.c_str());
    EXPECT_GT(callLog().redisplays, redisplays);
    EXPECT_TRUE(driver->shows("..")) << "the new directory is listed";
}

TEST_F(DialogTest, DotDotMovesToTheParentWithItsAbsolutePath)
{
    makeDir(temp / "inner");
    open(temp / "inner", true);
    driver->click("..");
    const std::string parent = fs::canonical(temp.path()).string();
    EXPECT_EQ(currentDirectory(), parent);
    EXPECT_STREQ(dialog->path, parent.c_str());
    EXPECT_TRUE(driver->shows("inner"));
}

TEST_F(DialogTest, RootsAndRejectAtTheTopRight)
{
    open(temp.path(), true);
    const PaintCall* root = driver->find("/");
    ASSERT_TRUE(root);
    const PaintCall* reject = driver->find("Reject");
    ASSERT_TRUE(reject);
    // The roots stand right of the window's middle and end inside the 25-pixel border.
    EXPECT_GT(root->r.x, 512);
    EXPECT_LE(root->r.x + root->r.w, 1024 - 25);
    // A smaller y is lower on the screen, because y runs upward.
    EXPECT_LT(reject->r.y, root->r.y) << "below the roots";

    // The option is set first so the click can be seen to turn it off, and the button's isOn
    // follows it.
    optReject = true;
    driver->click("Reject");
    EXPECT_FALSE(optReject);
    EXPECT_FALSE(driver->find("Reject")->isOn);

    driver->click("/");
    EXPECT_EQ(currentDirectory(), "/");
    EXPECT_STREQ(dialog->path, "/");
}

TEST_F(DialogTest, FileClicksSetThePathOnlyWithFilesListed)
{
    makeDir(temp / "sub");
    makeFile(temp / "a.dcm");
    makeFile(temp / "b.dcm");
    open(temp.path(), true);
    // With dirsOnly true, no files are listed.
    EXPECT_FALSE(driver->shows("b.dcm")) << "folders only";

    // The same teardown order as close(), before reopening with files listed.
    driver.reset();
    dialog.reset();
    workDir.reset();
    open(temp.path(), false);
    const std::string here = currentDirectory();
    const PaintCall* sub = driver->find("sub");
    const PaintCall* file = driver->find("b.dcm");
    ASSERT_TRUE(sub);
    ASSERT_TRUE(file);
    EXPECT_GT(file->r.x, sub->r.x) << "the file column follows the directory columns";
    driver->click("b.dcm");
    // A file click sets the path to the directory, a slash and the name, without changing the
    // directory.
    EXPECT_STREQ(dialog->path, (here + "/b.dcm").c_str());
    EXPECT_EQ(currentDirectory(), here) << "the directory does not change";
}

TEST_F(DialogTest, AFilePathBeyond511CharactersIsRefused)
{
    // A directory path of 490 characters.
    std::string dir = fs::canonical(temp.path()).string();
    while (dir.size() < 490) dir += "/" + std::string(std::min<size_t>(200, 490 - dir.size() - 1), 'd');
    ASSERT_EQ(dir.size(), 490u);
    makeDir(dir);
    const std::string fits(20, 'f');    // 490 + 1 + 20 = 511
    const std::string beyond(21, 'g');  // 512
    makeFile(dir + "/" + fits);
    makeFile(dir + "/" + beyond);
    open(dir, false);
    ASSERT_STREQ(dialog->path, dir.c_str());

    // The long name's button shows only its first 24 characters, so it is clicked by that prefix.
    driver->click(beyond.substr(0, 24));
    EXPECT_STREQ(dialog->path, dir.c_str()) << "refused: the path stays";
    driver->click(fits);
    EXPECT_EQ(std::string(dialog->path), dir + "/" + fits);
}

TEST_F(DialogTest, AWorkingDirectoryBeyond511CharactersLeavesTheLineEmpty)
{
    std::string dir = fs::canonical(temp.path()).string();
    while (dir.size() < 600) dir += "/" + std::string(150, 'e');
    makeDir(dir + "/deeper");
    makeFile(dir + "/f.dcm");
    open(dir, false);
    // A working directory too long for the buffer leaves the line empty.
    EXPECT_STREQ(dialog->path, "");
    EXPECT_TRUE(driver->shows("deeper"));
    driver->click("f.dcm");
    EXPECT_STREQ(dialog->path, "") << "no directory to prefix";
    driver->click("deeper");
    EXPECT_STREQ(dialog->path, "");
    // The directory still changes, though the line stays empty.
    EXPECT_EQ(currentDirectory(), dir + "/deeper");
    driver->click("/");
    EXPECT_STREQ(dialog->path, "/");
}

TEST_F(DialogTest, TypingIntoThePathLineWritesTwoTraceLines)
{
    open(temp.path(), true);
    const PaintCall* line = painter.last(PaintOp::LineEdit);
    ASSERT_TRUE(line);
    // The line sits at the 25-pixel border plus two 5-pixel margins: 35.
    EXPECT_EQ(line->r.x, 25 + 2 * 5) << "at the bottom-left corner";
    EXPECT_EQ(line->r.y, 25 + 2 * 5);
    // The click gives the line the focus; End then 'x' appends to the shown path.
    driver->clickAt(line->r.x + 5, line->r.y + line->r.h / 2);
    dialog->ui.keyboard(nv::KeyEnd, 0, 0);
    dialog->ui.keyboard('x', 0, 0);
    CapturedStream out(std::cout);
    driver->pass();
    const std::string path = fs::canonical(temp.path()).string() + "x";
    EXPECT_STREQ(dialog->path, path.c_str());
    // editState must equal the new path's length.
    EXPECT_EQ(dialog->editState, static_cast<int>(path.size()));
    std::ostringstream expected;
    // Two trace lines are expected: the length and the text, each right-aligned in 15 columns and
    // labelled " cn" and " text".
    expected << std::setw(15) << path.size() << " cn\n" << std::setw(15) << path << " text\n";
    EXPECT_EQ(out.text(), expected.str());

    CapturedStream quiet(std::cout);
    driver->pass();
    EXPECT_EQ(quiet.text(), "") << "a pass without keys writes nothing";
}

TEST_F(DialogTest, OkAndCancelEndTheDialog)
{
    open(temp.path(), true);
    const PaintCall* ok = driver->find("OK");
    const PaintCall* cancel = driver->find("Cancel");
    ASSERT_TRUE(ok);
    ASSERT_TRUE(cancel);
    EXPECT_GT(ok->r.x, cancel->r.x) << "a row growing leftward from the bottom-right corner";
    EXPECT_LE(ok->r.x + ok->r.w, 1024 - 25);
    EXPECT_EQ(ok->r.y, cancel->r.y);
    driver->click("Cancel");
    EXPECT_TRUE(dialog->done);
    EXPECT_FALSE(dialog->accepted);
    // done is reset so that the OK click is seen on its own.
    dialog->done = false;
    driver->click("OK");
    EXPECT_TRUE(dialog->done);
    EXPECT_TRUE(dialog->accepted);
}

// A path too long for the room left of "OK" and "Cancel" gets a line of
// exactly that room, showing the end of the path; both buttons still close
// the dialog. A path that fits keeps the automatic width. Glyphs are 6 wide:
// "OK" and "Cancel" are 20 and 44 wide, their frame's outline starts at
// 1024 - 25 - 5 - 5 - 20 - 5 - 44 - 5 = 915 + 5, the line at 35, so the
// line may be 880 wide: a path of up to 145 characters fits.
TEST_F(DialogTest, ALongPathKeepsOkAndCancelClickable)
{
    // 145 is the longest path that fits and 146 the first that does not; 300 and 511 go well past
    // the room.
    for (const size_t length : {145u, 146u, 300u, 511u}) {
        std::string typed;
        while (typed.size() < length) typed += "/Study folder " + std::to_string(typed.size());
        typed.resize(length);
        for (const char* button : {"Cancel", "OK"}) {
            open(temp.path(), true);
            setPath(typed);
            const PaintCall* line = painter.last(PaintOp::LineEdit);
            const PaintCall* ok = driver->find("OK");
            const PaintCall* cancel = driver->find("Cancel");
            ASSERT_TRUE(line && ok && cancel);
            const nv::Rect buttons = frameAround(*cancel);
            EXPECT_EQ(buttons.x, 920) << length;
            EXPECT_LE(line->r.x + line->r.w + 5, buttons.x) << length;
            // A path that fits gets 2 + 6 per character + 6: 145 gives 878 and 146 would give 884,
            // above 880, so the line is held at 880.
            EXPECT_EQ(line->r.w, length <= 145 ? static_cast<int>(2 + 6 * length + 6) : 880) << length;
            EXPECT_EQ(line->text, typed);
            // shownFirst is where the drawn text starts, so the shown part must run to the path's
            // last character.
            EXPECT_EQ(line->shownFirst + line->shownText.size(), length) << "the end of the path";
            EXPECT_EQ(line->shownFirst == 0, length <= 145);

            driver->click(button);
            EXPECT_TRUE(dialog->done) << button << " after " << length;
            EXPECT_EQ(dialog->accepted, std::string(button) == "OK");
            EXPECT_EQ(std::string(dialog->path), typed);
            // Each run closes its dialog, so the next open starts fresh.
            close();
        }
    }
}

// The window toolkit often hands a press and its release to one frame: "OK"
// and "Cancel" still take such a click while the path line has the focus.
TEST_F(DialogTest, OkAndCancelTakeAOneFrameClickWhileThePathLineHasTheFocus)
{
    for (const char* button : {"Cancel", "OK"}) {
        open(temp.path(), true);
        const nv::Rect line = painter.last(PaintOp::LineEdit)->r;
        driver->clickAt(line.x + 5, line.y + 5);
        // The line must own the focus for the case the test is about.
        ASSERT_TRUE(dialog->ui.hasFocus);
        const nv::Rect r = driver->find(button)->r;
        const int x = r.x + r.w / 2;
        // The mouse takes y from the window's top, while drawn rectangles have y from the bottom.
        const int y = 900 - (r.y + r.h / 2);
        driver->ui.mouseMotion(x, y);
        // The press and release both arrive before a single pass draws the frame.
        driver->ui.mouse(0, 1, 0, x, y);
        driver->ui.mouse(0, 0, 0, x, y);
        driver->pass();
        EXPECT_TRUE(dialog->done) << button;
        EXPECT_EQ(dialog->accepted, std::string(button) == "OK");
        close();
    }
}

// Thousands of sub-directories fill the room left of the roots column and
// above the bottom row, and no more; the roots, "Reject", the path line, "OK"
// and "Cancel" stay free, and a directory not shown is reached by its path.
TEST_F(DialogTest, ThousandsOfDirectoriesLeaveTheOtherControlsFree)
{
    // 5000 directories are far more than the room can show.
    makeNumberedDirs(5000, "d%04d");
    open(temp.path(), true);
    // The listing is copied before any click changes it.
    const std::vector<std::string> dirs = dialog->listing->dirs;
    const std::vector<std::string> roots = dialog->listing->roots;
    const PaintCall* line = painter.last(PaintOp::LineEdit);
    const PaintCall* root = driver->find("/");
    const PaintCall* reject = driver->find("Reject");
    const PaintCall* cancel = driver->find("Cancel");
    ASSERT_TRUE(line && root && reject && cancel && driver->find("OK"));
    const nv::Rect rootsFrame = frameAround(*root);
    const nv::Rect buttonsFrame = frameAround(*cancel);
    ASSERT_GT(rootsFrame.x, 512);
    // The topmost of the path line and the buttons' frame; no directory button may reach below it.
    const int bottom = std::max(line->r.y + line->r.h, buttonsFrame.y + buttonsFrame.h);

    std::vector<std::string> shown;
    for (const PaintCall& c : painter.callsOf(PaintOp::Button)) {
        // Everything except OK, Cancel and the roots is a directory button.
        if (c.text == "OK" || c.text == "Cancel" || std::find(roots.begin(), roots.end(), c.text) != roots.end())
            continue;
        shown.push_back(c.text);
        EXPECT_GE(c.r.x, 25);
        EXPECT_LE(c.r.x + c.r.w, rootsFrame.x - 5) << c.text;
        EXPECT_GE(c.r.y, bottom) << c.text;
    }
    for (const PaintCall& c : painter.callsOf(PaintOp::Frame)) {
        // Frames starting left of the roots and narrower than 900 pixels must end, margin
        // included, 5 pixels short of the roots' outline.
        if (c.r.x < rootsFrame.x && c.r.w < 900) {
            EXPECT_LE(c.r.x + c.r.w + c.margin, rootsFrame.x - 5);
        }
    }
    ASSERT_GT(shown.size(), 200u);
    ASSERT_LT(shown.size(), dirs.size());
    // The shown buttons are the listing's first entries, in the listing's order.
    EXPECT_EQ(shown, std::vector<std::string>(dirs.begin(), dirs.begin() + static_cast<long>(shown.size())))
        << "the first directories, in order";
    // The count is written into the test's recorded properties.
    RecordProperty("shown", static_cast<int>(shown.size()));

    optReject = true;
    driver->click("Reject");
    EXPECT_FALSE(optReject);
    driver->click("Cancel");
    EXPECT_TRUE(dialog->done);
    EXPECT_FALSE(dialog->accepted);
    dialog->done = false;

    // The last directory by its path: a click into the line, End, the name, OK.
    ASSERT_FALSE(driver->shows("d4999"));
    driver->clickAt(line->r.x + 5, line->r.y + line->r.h / 2);
    // Each character goes through unsigned char so none turns negative as a key code, and a pass
    // follows every key so each one is handled in its own frame.
    for (unsigned char k : std::string("\x93/d4999")) {
        dialog->ui.keyboard(k, 0, 0);
        driver->pass();
    }
    driver->click("OK");
    EXPECT_TRUE(dialog->done);
    EXPECT_TRUE(dialog->accepted);
    EXPECT_EQ(std::string(dialog->path), fs::canonical(temp.path()).string() + "/d4999");

    // After OK, the roots still change the directory and the path.
    driver->click("/");
    EXPECT_EQ(currentDirectory(), "/");
    EXPECT_STREQ(dialog->path, "/");
}

// The panel opens the dialog; the routing gives it the window's events; after
// "Cancel" nothing is loaded but the working directory stays where it went.
class DialogRouting : public PanelTest {
protected:
    void TearDown() override
    {
        // The working-directory guard goes before the panel's teardown.
        workDir.reset();
        PanelTest::TearDown();
    }

    // Centres (window pixels, y from the top) of the dialog's widgets.
    std::map<std::string, std::pair<int, int>> dialogTargets()
    {
        // A separate recorder keeps the panel's painter untouched.
        PassPainter recorder;
        WidgetDriver dialogDriver(dirDialog->ui, recorder, [] { dirDialog->draw(); });
        dialogDriver.pass();
        std::map<std::string, std::pair<int, int>> targets;
        for (const PaintCall& c : recorder.calls)
            if (c.op == PaintOp::Button) targets[c.text] = {c.r.x + c.r.w / 2, 900 - (c.r.y + c.r.h / 2)};
        return targets;
    }

    void clickThroughRouting(const std::pair<int, int>& at)
    {
        // The two mouse events go through the routing in separate frames.
        mouse(0, 0, at.first, at.second);
        frame();
        mouse(0, 1, at.first, at.second);
        frame();
    }

    TempDir temp;
    std::unique_ptr<ScopedWorkDir> workDir;
};

TEST_F(DialogRouting, CancelLoadsNothingAndKeepsTheWorkingDirectory)
{
    makeDir(temp / "studies");
    workDir = std::make_unique<ScopedWorkDir>(temp.path());
    // A non-empty value lets the test see Cancel empty it.
    optInput = "something";
    CapturedStream out(std::cout);
    panel->click("File");
    panel->click("Open Dicom Dir");
    ASSERT_TRUE(dirDialog);
    frame();

    // The targets are measured with the dialog as it is now drawn.
    auto targets = dialogTargets();
    ASSERT_TRUE(targets.count("studies"));
    // Clicking a directory moves into it, and the dialog stays open.
    clickThroughRouting(targets["studies"]);
    ASSERT_TRUE(dirDialog);
    const std::string studies = fs::canonical(temp / "studies").string();
    EXPECT_EQ(currentDirectory(), studies);
    EXPECT_STREQ(dirDialog->path, studies.c_str());

    // The listing changed with the move, so the targets are measured again.
    targets = dialogTargets();
    clickThroughRouting(targets["Cancel"]);
    // Cancel closes the dialog, clears the input, loads no image and leaves the working directory
    // where the earlier click put it.
    EXPECT_FALSE(dirDialog);
    EXPECT_EQ(optInput, "");
    EXPECT_FALSE(v().imageSt);
    EXPECT_EQ(currentDirectory(), studies);
}

}  // namespace
