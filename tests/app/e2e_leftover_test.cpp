// However an end-to-end test binary ends, the X server and the program it
// started end with it: its tests run to their end with no display for its
// own window, or it is killed or aborted while the program runs. This process
// adopts what the binary leaves behind (PR_SET_CHILD_SUBREAPER), so any child
// still here after the binary is gone is one the binary left.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "x_program.h"

namespace {

// Generous for a busy machine; the waits end as soon as the condition holds.
constexpr double kRunSeconds = 300;
constexpr double kEndSeconds = 60;

struct ProcessEntry {
    pid_t pid = 0;
    pid_t parent = 0;
    std::string name;
};

// Every process of /proc that can still be read.
std::vector<ProcessEntry> processes()
{
    std::vector<ProcessEntry> all;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string base = entry.path().filename();
        if (base.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        if (!std::getline(in, stat)) continue;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        char state = 0;
        ProcessEntry p;
        rest >> state >> p.parent;
        p.pid = static_cast<pid_t>(std::stol(base));
        p.name = stat.substr(open + 1, close - open - 1);
        all.push_back(p);
    }
    return all;
}

bool hasChildNamed(pid_t parent, const std::string& name)
{
    for (const ProcessEntry& p : processes())
        if (p.parent == parent && p.name == name) return true;
    return false;
}

// Reaps adopted children until none is left or the time runs out; then ends
// what is left and names it.
std::string leftBehind()
{
    const bool allEnded = waitUntil(
        [] {
            pid_t reaped = 0;
            while ((reaped = ::waitpid(-1, nullptr, WNOHANG)) > 0) {
            }
            return reaped < 0 && errno == ECHILD;
        },
        kEndSeconds);
    if (allEnded) return "";
    std::string names;
    for (const ProcessEntry& p : processes()) {
        if (p.parent != ::getpid()) continue;
        names += p.name + " (" + std::to_string(p.pid) + ") ";
        ::kill(p.pid, SIGKILL);
        ::waitpid(p.pid, nullptr, 0);
    }
    return names;
}

struct Ending {
    const char* name;    // the test's name
    const char* filter;  // the e2e tests run
    int signal;          // sent once the program runs; 0: the run goes to its end
};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

const Ending kEndings[] = {
    {"NoDisplayForItsOwnWindow", "StartRun.OutWritesTheSeriesFileAndExitsWithoutTheViewerWindow", 0},
    {"KilledWhileTheProgramRuns", "ViewerRun.*", SIGKILL},
    {"AbortedWhileTheProgramRuns", "ViewerRun.*", SIGABRT},
};

class E2eLeftover : public ::testing::TestWithParam<Ending> {
protected:
    void SetUp() override { ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }
    // However the test ended, once the binary is gone.
    void TearDown() override
    {
        EXPECT_EQ(leftBehind(), "");
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    }

    TempDir work;
};

TEST_P(E2eLeftover, LeavesNoServerOrProgramRunning)
{
    const Ending& ending = GetParam();
    std::vector<std::string> env;
    if (!ending.signal) env.push_back("DISPLAY=");
    ChildProcess run({VOLMESH_E2E_TEST, std::string("--gtest_filter=") + ending.filter}, work.path(), env);
    if (ending.signal) {
        ASSERT_TRUE(waitUntil([&] { return hasChildNamed(run.pid(), "volmesh") || !run.running(); }, kRunSeconds));
        ASSERT_TRUE(run.running()) << run.out();
        ::kill(run.pid(), ending.signal);
    }
    ASSERT_TRUE(run.waitExit(kRunSeconds).has_value());
    if (!ending.signal) {
        // The run went to its end: the missing display failed a test, it did not end the process.
        EXPECT_NE(run.out().find("[==========] 1 test from 1 test suite ran."), std::string::npos) << run.out();
        EXPECT_NE(run.out().find("DISPLAY"), std::string::npos) << run.out();
    }
}

INSTANTIATE_TEST_SUITE_P(Endings, E2eLeftover, ::testing::ValuesIn(kEndings),
                         [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

}  // namespace
