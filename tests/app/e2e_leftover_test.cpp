// However an end-to-end test binary ends, the X server and the program it
// started end with it: its tests run to their end with no display for its
// own window, or it is killed or aborted while the program runs. This process
// adopts what the binary leaves behind (PR_SET_CHILD_SUBREAPER), so any child
// still here after the binary is gone is one the binary left.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "leftover_check.h"
#include "x_program.h"

namespace {

// Generous for a busy machine; the waits end as soon as the condition holds.
constexpr double kRunSeconds = 300;
constexpr double kEndSeconds = 60;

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

class E2eLeftover : public LeftoverCheck<::testing::TestWithParam<Ending>> {
protected:
    E2eLeftover() : LeftoverCheck(kEndSeconds) {}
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
