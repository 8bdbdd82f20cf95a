// The real program on the head phantom, fed a seeded stream of a few hundred
// random inputs: keys of its key table, clicks on its panel, dialog and
// view, drags with every button and modifier, wheel steps, and between them
// aims (see robust_area.h) clicked with a patient hand. Every few dozen
// inputs it must still answer; at the end Q must end it with status 0. It
// runs with "-c 1", so the mesh colour controls are in reach too.
// VOLMESH_ROBUST_SEED (and VOLMESH_ROBUST_INPUTS) repeat a run; the default
// run must also have reached what its aims aim at (a run given through the
// environment prints what it reached and asserts none of it).
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <thread>

#include "program_copy.h"
#include "random_input.h"
#include "robust_area.h"
#include "run_coverage.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kDefaultSeed = 1;
constexpr int kDefaultInputs = 360;
constexpr int kAimEvery = 30;
constexpr int kProbeEvery = 30;
constexpr int kPaceMs = 10;
// A march or a load under the sanitizers on a busy machine.
constexpr double kAnswerSeconds = 240;

// F12 has no command; its dump shows every input before it was taken.
constexpr const char* kProbeKey = "F12";
constexpr const char* kProbeDump = "event::key <tInt> = 12\n";
// A button release, a special key (the wheel too) and a frame in the dump.
constexpr const char* kReleaseDump = "event::state <tInt> = 1\n";
constexpr const char* kSpecialKeyDump = "= EVENT_SKEYBOARD\n";
constexpr const char* kFrameDump = "= EVENT_DISPLAY\n";
// Where the pointer waits: inside the window in either size.
constexpr int kRestX = kWindowW / 2;
constexpr int kRestY = kWindowH / 2;

long envNumber(const char* name, long fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

// True when `first` and then `then` come in text.
bool inOrder(const std::string& text, const char* first, const char* then)
{
    const size_t at = text.find(first);
    return at != std::string::npos && text.find(then, at) != std::string::npos;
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

// The events the program took, from its standard output.
void printEventsTaken(const std::string& out)
{
    std::cout << "taken:";
    for (const char* name : {"EVENT_KEYBOARD", "EVENT_SKEYBOARD", "EVENT_MOUSE_BUTTON", "EVENT_MOUSE_MOTION",
                             "EVENT_RESHAPE", "EVENT_DISPLAY"})
        std::cout << " " << occurrences(out, std::string("= ") + name + "\n") << " " << name;
    std::cout << std::endl;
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
    // False when the program ended or did not take an aimed click in time.
    bool send(ChildProcess& app, const RandomInput& in)
    {
        if (!in.aim.empty()) return sendAimed(app, in);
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
        return true;
    }
    // A button goes down and the program has a moment to draw a frame.
    void press(int button)
    {
        session.button(button, true);
        pause();
    }
    // A quick hand: the program usually draws between two inputs, not always.
    static void pause() { std::this_thread::sleep_for(std::chrono::milliseconds(kPaceMs)); }

    // A patient hand: an aim begins once the program took every input before
    // it and drew a frame after them, and each click the window gets is
    // taken, with a widget pass after it, before the next one comes. Clicks
    // beyond the window (those aimed at full screen) reach nothing.
    bool sendAimed(ChildProcess& app, const RandomInput& in)
    {
        if (in.aimStep == 0) {
            if (!framed(app)) return false;
            window = session.windowSize("glutFrame").value_or(std::pair{kWindowW, kWindowH});
        }
        const size_t mark = app.out().size();
        session.click(1, in.x, in.y);
        if (!contains({0, 0, window.first, window.second}, in.x, in.y)) return true;
        return dumpedInOrder(app, mark, kReleaseDump, kFrameDump);
    }

    // Every input taken and a frame drawn and shown after them: the probe,
    // a key that always redraws and its frame, and the probe after that
    // frame. Up steps one slice.
    bool framed(ChildProcess& app)
    {
        session.moveTo(kRestX, kRestY);
        if (!answers(app)) return false;
        const size_t mark = app.out().size();
        session.tap("Up");
        return dumpedInOrder(app, mark, kSpecialKeyDump, kFrameDump) && answers(app);
    }

    // True once the program has dumped `first` and then `then` after byte
    // `from` of its output; false when it ended or did not in time.
    static bool dumpedInOrder(ChildProcess& app, size_t from, const char* first, const char* then)
    {
        return waitUntil([&] { return !app.running() || inOrder(app.out(from), first, then); }, kAnswerSeconds) &&
               app.running();
    }

    // The probe key; true once the program has dumped it, false when it
    // ended or did not answer in time.
    bool answers(ChildProcess& app)
    {
        const int n = ++probes;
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

    int probes = 0;
    std::pair<int, int> window{kWindowW, kWindowH};  // the program's window during an aim
};

TEST_F(RobustRun, SeededRandomInputLeavesTheProgramAnsweringAndQuitting)
{
    const bool given = std::getenv("VOLMESH_ROBUST_SEED") || std::getenv("VOLMESH_ROBUST_INPUTS");
    const auto seed = static_cast<uint32_t>(envNumber("VOLMESH_ROBUST_SEED", kDefaultSeed));
    const int count = static_cast<int>(envNumber("VOLMESH_ROBUST_INPUTS", kDefaultInputs));
    SCOPED_TRACE(::testing::Message() << "VOLMESH_ROBUST_SEED=" << seed << " VOLMESH_ROBUST_INPUTS=" << count);

    // Two series of the head: the panel offers a re-read of the other one.
    const std::string head = work / "head";
    dicomfx::Phantom second = e2eSmallHead();
    second.seriesNumber = 2;
    second.namePrefix = "small";
    dicomfx::writePhantomSeries(head, e2eHead());
    dicomfx::writePhantomSeries(head, second);
    // The program runs sixteen folders down, beside two series of a small
    // head and an empty folder: the few ".." a run's dialog clicks keep it
    // in this tree, away from the rest of the file system, and a read of the
    // tree there offers a re-read again.
    std::string runDir = work / "run";
    for (int level = 1; level <= 16; ++level) runDir += "/d" + std::to_string(level);
    dicomfx::Phantom smallSecond = second;
    smallSecond.namePrefix = "other";
    dicomfx::writePhantomSeries(runDir + "/small", e2eSmallHead());
    dicomfx::writePhantomSeries(runDir + "/small", smallSecond);
    fs::create_directories(runDir + "/empty");

    const RobustArea area = robustArea(head, runDir);
    const std::vector<RandomInput> inputs = randomInputs(seed, count, area.input, kAimEvery);
    ASSERT_FALSE(HasFailure());
    std::cout << "seed " << seed << ", " << count << " random inputs, " << inputs.size() << " in all" << std::endl;

    ChildProcess app({volmeshPath(), "-in", head, "-v", "1", "-c", "1"}, runDir, {"DISPLAY=" + server.display()});
    ASSERT_TRUE(windowUp()) << report(app, inputs, 0);
    session.moveTo(kRestX, kRestY);
    ASSERT_TRUE(answers(app)) << report(app, inputs, 0);

    int sliderAims = 0, slidersShown = 0;
    int sinceProbe = 0;
    bool midway = false;
    for (size_t i = 0; i < inputs.size(); ++i) {
        ASSERT_TRUE(send(app, inputs[i])) << report(app, inputs, i + 1);
        const bool aimEnds = !inputs[i].aim.empty() && (i + 1 == inputs.size() || inputs[i + 1].aimStep == 0);
        // The pointer back in the window, for the keys that follow.
        if (aimEnds) session.moveTo(kRestX, kRestY);
        if (aimEnds && inputs[i].aim == "slider") {
            ASSERT_TRUE(framed(app)) << report(app, inputs, i + 1);
            const Screenshot shot = session.grab(kFullW, kFullH);
            ++sliderAims;
            slidersShown += std::any_of(area.windowAtMinimum.begin(), area.windowAtMinimum.end(),
                                        [&](const WidgetImage& w) { return showsText(shot, w); });
        }
        // The probe waits for the end of an aim: its clicks may have left the pointer beyond the window.
        const bool inAim = !inputs[i].aim.empty() && !aimEnds;
        if ((++sinceProbe < kProbeEvery || inAim) && i + 1 != inputs.size()) continue;
        sinceProbe = 0;
        ASSERT_TRUE(answers(app)) << report(app, inputs, i + 1);
        ASSERT_EQ(problems(app.err()), "") << report(app, inputs, i + 1);
        if (!midway && 2 * (i + 1) >= inputs.size()) {
            grab().save("e2e_robust_1_midway");
            midway = true;
        }
    }

    // An open dialog takes every key: its "Cancel" first.
    bool ok = false;
    Screenshot shot = grabUntil(dialogShown, &ok, 2);
    shot.save("e2e_robust_2_end");
    if (ok) {
        const int w = lastDumped(app.out(), "w", kWindowW), h = lastDumped(app.out(), "h", kWindowH);
        const nv::Rect cancel = DialogCopy(runDir, w, h).pass.widget("Cancel").r;
        session.click(1, cancel.x + cancel.w / 2, h - 1 - (cancel.y + cancel.h / 2));
        ASSERT_TRUE(answers(app)) << report(app, inputs, inputs.size());
        grabUntil([](const Screenshot& s) { return !dialogShown(s); }, &ok, kAnswerSeconds);
        ASSERT_TRUE(ok) << "the dialog stayed open after Cancel";
    }

    session.moveTo(kRestX, kRestY);
    session.tap("q");
    const std::optional<int> status = app.waitExit(kAnswerSeconds);
    ASSERT_TRUE(status.has_value()) << "still running after Q\n" << report(app, inputs, inputs.size());
    EXPECT_EQ(*status, 0) << report(app, inputs, inputs.size());
    EXPECT_EQ(problems(app.err()), "") << report(app, inputs, inputs.size());

    // What the run reached: the program's output, and the screen after each
    // "slider" aim.
    const std::string out = app.out();
    const RunCoverage reached = runCoverage(out);
    printEventsTaken(out);
    std::cout << "reached: " << reached << ", window slider at its minimum after " << slidersShown << " of "
              << sliderAims << " slider aims" << std::endl;
    if (given) return;
    EXPECT_GE(reached.mostMeshes, 1) << "no march made a mesh";
    EXPECT_GE(reached.dialogs, 1) << "no dialog opened: the \"File\" menu never taken";
    EXPECT_GE(reached.dialogLoads, 1) << "no series loaded through the dialog's \"OK\"";
    EXPECT_GE(reached.menuMarches, 1) << "no march from the \"Make Mesh\" menu";
    EXPECT_GE(reached.rereads, 1) << "no series read again";
    EXPECT_GE(slidersShown, 1) << "the window slider never hit";
}

}  // namespace
