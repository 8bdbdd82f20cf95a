// The real program on the head phantom, fed a seeded stream of a few hundred
// random inputs: keys of its key table, clicks on its panel, dialog and
// view, drags with every button and modifier, wheel steps. Every few dozen
// inputs it must still answer; at the end Q must end it with status 0. It
// runs with "-c 1", so the mesh colour controls are in reach too.
// VOLMESH_ROBUST_SEED (and VOLMESH_ROBUST_INPUTS) repeat a run.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <thread>

#include "options.h"
#include "program_copy.h"
#include "random_input.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kDefaultSeed = 1;
constexpr int kDefaultInputs = 360;
constexpr int kProbeEvery = 30;
constexpr int kPaceMs = 10;
// A march or a load under the sanitizers on a busy machine.
constexpr double kAnswerSeconds = 240;

// F12 has no command; its dump shows every input before it was taken.
constexpr const char* kProbeKey = "F12";
constexpr const char* kProbeDump = "event::key <tInt> = 12\n";

long envNumber(const char* name, long fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

int occurrences(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// The last value dumped under this key ("event::w" ...), or fallback.
int lastDumped(const std::string& out, const std::string& key, int fallback)
{
    const std::string prefix = "event::" + key + " <tInt> = ";
    const size_t at = out.rfind(prefix);
    return at == std::string::npos ? fallback : std::atoi(out.c_str() + at + prefix.size());
}

// Sanitizer reports and failures a handler let out.
std::string problems(const std::string& err)
{
    std::string found;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);)
        if (line.find("runtime error") != std::string::npos || line.find("Sanitizer") != std::string::npos ||
            line.find("(event dropped)") != std::string::npos)
            found += line + "\n";
    return found;
}

std::string tail(const std::string& text, size_t n) { return text.size() > n ? text.substr(text.size() - n) : text; }

// What the run reached, from the program's standard output.
void printCoverage(const std::string& out)
{
    std::cout << "taken:";
    for (const char* name : {"EVENT_KEYBOARD", "EVENT_SKEYBOARD", "EVENT_MOUSE_BUTTON", "EVENT_MOUSE_MOTION",
                             "EVENT_RESHAPE", "EVENT_DISPLAY"})
        std::cout << " " << occurrences(out, std::string("= ") + name + "\n") << " " << name;
    std::cout << "; dialogs " << occurrences(out, "\nCurrent=") << ", series read "
              << occurrences(out, " images OK") << ", marches " << occurrences(out, "calcStoreSize") << std::endl;
}

ScreenRect onScreen(const nv::Rect& r) { return {r.x, kWindowH - (r.y + r.h), r.w, r.h}; }

void addControls(std::vector<ScreenRect>& to, const std::vector<nv::Rect>& rects)
{
    for (const nv::Rect& r : rects) {
        const ScreenRect c = onScreen(r);
        const auto same = [&](const ScreenRect& o) { return o.x == c.x && o.y == c.y && o.w == c.w && o.h == c.h; };
        if (std::none_of(to.begin(), to.end(), same)) to.push_back(c);
    }
}

struct Menu {
    unsigned mask;
    const char* button;
    std::vector<const char*> entries;
};

// The menus and their entries; "Quit/Exit" left out.
const std::vector<Menu>& menus()
{
    static const std::vector<Menu> table{
        {MenuFile, "File", {"Open Dicom Dir"}},
        {MenuSelected,
         "Selected",
         {"MoveSelected to Junk D or Del", "Move Out of Selected to Junk CTRL-S", "Move Out of Screen to Junk CTRL-D",
          "Deselect (Esc)"}},
        {MenuPresetOrientation,
         "Preset Orientation",
         {"From Up", "From Down", "From Right", "From Left", "From Face", "From Back"}},
        {MenuPresetWL, "Preset WL", {"P.F", "Brain", "IAC", "Spine", "Bone", "Lung", "Abdomen", "Liver"}},
        {MenuMakeMesh, "Make Mesh", {"Lung", "Bones", "Current (Enter)"}},
    };
    return table;
}

// Where the panel and the dialog have controls, in the states the panel
// passes here are put in (every menu open, every row shown), and where no
// button may go: "Quit/Exit", and the dialog's roots, whose listings are
// the whole file system.
InputArea inputArea(const std::string& volumeDir, const std::string& runDir)
{
    InputArea area;
    area.width = kWindowW;
    area.height = kWindowH;

    optColorDebug = true;  // as the program's "-c 1"
    ViewerCopy copy;
    copy.load(volumeDir, 1);
    addControls(area.targets, copy.panel.controls());
    for (const Menu& menu : menus()) {
        copy.v.openMenu = menu.mask;
        addControls(area.targets, copy.panel.controls());
        MenuRects rects;
        rects.button = onScreen(copy.panel.widget(menu.button).r);
        for (const char* entry : menu.entries) {
            const WidgetImage w = copy.panel.widget(entry);
            EXPECT_TRUE(w.found) << entry;
            rects.entries.push_back(onScreen(w.r));
        }
        area.menus.push_back(rects);
    }
    copy.v.openMenu = MenuFile;
    const WidgetImage quit = copy.panel.widget("Quit/Exit");
    EXPECT_TRUE(quit.found);
    area.forbidden.push_back(onScreen(quit.r));

    copy.v.openMenu = MenuNone;
    copy.v.showMarkers = true;
    copy.v.markers.push_back(copy.v.markers[0]);
    copy.v.markers.push_back(copy.v.markers[0]);
    copy.v.showXyzSliders = copy.v.showMinMeshSizeSlider = true;
    copy.v.showWindowSlider = copy.v.showLevelSlider = true;
    copy.v.imageSt->knnOn = copy.v.imageSt->waveletOn = true;
    copy.v.meshColor = true;
    addControls(area.targets, copy.panel.controls());

    DialogCopy dialog(runDir);
    addControls(area.targets, dialog.pass.controls());
    for (const std::string& root : dialog.dialog->listing->roots) {
        const WidgetImage button = dialog.pass.widget(root.substr(0, 24));
        EXPECT_TRUE(button.found) << root;
        area.forbidden.push_back(onScreen(button.r));
    }
    return area;
}

// The open-directory dialog clears the window to grey; the viewer to black.
bool dialogShown(const Screenshot& s)
{
    for (const auto& [x, y] : {std::pair{3, 3}, {3, 450}, {3, 880}}) {
        const Rgb p = s.at(x, y);
        if (p[0] < 70 || p[0] > 84 || p[1] != p[0] || p[2] != p[0]) return false;
    }
    return true;
}

class RobustRun : public ProgramRun {
protected:
    void send(const RandomInput& in)
    {
        for (const std::string& m : in.modifiers) session.key(m.c_str(), true);
        session.moveTo(in.x, in.y);
        switch (in.kind) {
        case InputKind::Key:
            session.key(in.key.c_str(), true);
            session.key(in.key.c_str(), false);
            break;
        case InputKind::Click:
            press(in.button);
            session.button(in.button, false);
            break;
        case InputKind::Drag:
            press(in.button);
            for (int i = 1; i <= in.steps; ++i) {
                session.moveTo(in.x + (in.toX - in.x) * i / in.steps, in.y + (in.toY - in.y) * i / in.steps);
                pause();
            }
            session.button(in.button, false);
            break;
        case InputKind::Wheel:
            for (int i = 0; i < in.steps; ++i) {
                session.click(in.up ? 4 : 5, in.x, in.y);
                pause();
            }
            break;
        }
        for (auto m = in.modifiers.rbegin(); m != in.modifiers.rend(); ++m) session.key(m->c_str(), false);
        pause();
    }
    // A button goes down and the program has a moment to draw a frame.
    void press(int button)
    {
        session.button(button, true);
        pause();
    }
    // A quick hand: the program usually draws between two inputs, not always.
    static void pause() { std::this_thread::sleep_for(std::chrono::milliseconds(kPaceMs)); }

    // The probe key; true once the program has dumped it (the n-th time),
    // false when it ended or did not answer in time.
    bool answers(ChildProcess& app, int n)
    {
        session.tap(kProbeKey);
        return waitUntil([&] { return !app.running() || occurrences(app.out(), kProbeDump) >= n; },
                         kAnswerSeconds) &&
               app.running() && occurrences(app.out(), kProbeDump) >= n;
    }

    std::string report(ChildProcess& app, const std::vector<RandomInput>& inputs, size_t sent)
    {
        std::ostringstream s;
        s << "after input " << sent << " of " << inputs.size() << "; the last ones:\n";
        for (size_t i = sent > 8 ? sent - 8 : 0; i < sent; ++i) s << "  " << i << ": " << describe(inputs[i]) << "\n";
        const std::optional<int> status = app.running() ? std::nullopt : app.waitExit(0);
        s << (status ? "ended with status " + std::to_string(*status) : std::string("still running")) << "\n";
        s << "stderr:\n" << tail(app.err(), 4000) << "\nstdout:\n" << tail(app.out(), 1500);
        return s.str();
    }
};

TEST_F(RobustRun, SeededRandomInputLeavesTheProgramAnsweringAndQuitting)
{
    const auto seed = static_cast<uint32_t>(envNumber("VOLMESH_ROBUST_SEED", kDefaultSeed));
    const int count = static_cast<int>(envNumber("VOLMESH_ROBUST_INPUTS", kDefaultInputs));
    SCOPED_TRACE(::testing::Message() << "VOLMESH_ROBUST_SEED=" << seed << " VOLMESH_ROBUST_INPUTS=" << count);
    std::cout << "seed " << seed << ", " << count << " inputs" << std::endl;

    // Two series of the head: the panel offers a re-read of the other one.
    const std::string head = work / "head";
    dicomfx::Phantom second = e2eSmallHead();
    second.seriesNumber = 2;
    second.namePrefix = "small";
    dicomfx::writePhantomSeries(head, e2eHead());
    dicomfx::writePhantomSeries(head, second);
    // The program runs sixteen folders down, beside a small series and an
    // empty folder: the few ".." a run's dialog clicks keep it in this tree,
    // away from the rest of the file system.
    std::string runDir = work / "run";
    for (int level = 1; level <= 16; ++level) runDir += "/d" + std::to_string(level);
    dicomfx::writePhantomSeries(runDir + "/small", e2eSmallHead());
    fs::create_directories(runDir + "/empty");

    const std::vector<RandomInput> inputs = randomInputs(seed, count, inputArea(head, runDir));
    ASSERT_FALSE(HasFailure());

    ChildProcess app({volmeshPath(), "-in", head, "-v", "1", "-c", "1"}, runDir, {"DISPLAY=" + server.display()});
    ASSERT_TRUE(windowUp()) << report(app, inputs, 0);
    session.moveTo(kWindowW / 2, kWindowH / 2);
    int probes = 0;
    ASSERT_TRUE(answers(app, ++probes)) << report(app, inputs, 0);

    for (size_t i = 0; i < inputs.size(); ++i) {
        send(inputs[i]);
        if ((i + 1) % kProbeEvery != 0 && i + 1 != inputs.size()) continue;
        ASSERT_TRUE(answers(app, ++probes)) << report(app, inputs, i + 1);
        ASSERT_EQ(problems(app.err()), "") << report(app, inputs, i + 1);
        if (i + 1 == inputs.size() / 2) grab().save("e2e_robust_1_midway");
    }

    // An open dialog takes every key: its "Cancel" first.
    bool ok = false;
    Screenshot shot = grabUntil(dialogShown, &ok, 2);
    shot.save("e2e_robust_2_end");
    if (ok) {
        const int w = lastDumped(app.out(), "w", kWindowW), h = lastDumped(app.out(), "h", kWindowH);
        const nv::Rect cancel = DialogCopy(runDir, w, h).pass.widget("Cancel").r;
        session.click(1, cancel.x + cancel.w / 2, h - 1 - (cancel.y + cancel.h / 2));
        ASSERT_TRUE(answers(app, ++probes)) << report(app, inputs, inputs.size());
        grabUntil([](const Screenshot& s) { return !dialogShown(s); }, &ok, kAnswerSeconds);
        ASSERT_TRUE(ok) << "the dialog stayed open after Cancel";
    }

    session.moveTo(kWindowW / 2, kWindowH / 2);
    session.tap("q");
    const std::optional<int> status = app.waitExit(kAnswerSeconds);
    ASSERT_TRUE(status.has_value()) << "still running after Q\n" << report(app, inputs, inputs.size());
    EXPECT_EQ(*status, 0) << report(app, inputs, inputs.size());
    printCoverage(app.out());
    EXPECT_EQ(problems(app.err()), "") << report(app, inputs, inputs.size());
}

}  // namespace
