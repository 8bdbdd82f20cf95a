// Jobs forked through runForkedAll end with the process that forked them,
// however it ends: a program holding jobs that never end is killed, and this
// process, which adopts what it leaves (PR_SET_CHILD_SUBREAPER), finds none
// of them left.
#include <gtest/gtest.h>

#include <signal.h>

#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

#include "child_process.h"
#include "forked_run.h"
#include "leftover_check.h"

namespace {

constexpr size_t kJobs = 3;
// Generous for a busy machine; the waits end as soon as the condition holds.
constexpr double kStartSeconds = 60;
constexpr double kEndSeconds = 10;

class ForkedJobs : public LeftoverCheck<::testing::Test> {
protected:
    ForkedJobs() : LeftoverCheck(kEndSeconds) {}
};

TEST_F(ForkedJobs, EndWhenTheProcessThatForkedThemIsKilled)
{
    ChildProcess holder({FORKED_JOB_HOLDER, std::to_string(kJobs)}, work.path());
    std::vector<pid_t> jobs;
    ASSERT_TRUE(waitUntil(
        [&] {
            jobs = childrenOf(holder.pid());
            return jobs.size() == kJobs;
        },
        kStartSeconds))
        << holder.err();
    ::kill(holder.pid(), SIGKILL);
    ASSERT_TRUE(holder.waitExit(kEndSeconds).has_value());
}

// A child that ends by a signal is told from one stopped for its time, and
// an exception thrown by a job ends its child, not the test.
TEST(ForkedRuns, TellACrashFromAStopAndEndOnAnException)
{
    const std::vector<ForkedRun> runs = runForkedAll({[] {
                                                          std::raise(SIGUSR1);
                                                          return std::string("went on");
                                                      },
                                                      [] {
                                                          for (;;) pause();
                                                          return std::string();
                                                      },
                                                      []() -> std::string { throw std::runtime_error("thrown"); },
                                                      [] { return std::string("returned"); }},
                                                     ForkLimits{1, 0, 0, 0});
    EXPECT_EQ(runs[0].signal, SIGUSR1);
    EXPECT_FALSE(runs[0].stopped);
    EXPECT_FALSE(runs[0].ended);
    EXPECT_TRUE(runs[1].stopped);
    EXPECT_EQ(runs[1].signal, 0);
    EXPECT_FALSE(runs[2].ended);
    EXPECT_FALSE(runs[2].stopped);
    EXPECT_EQ(runs[2].report, "uncaught thrown");
    EXPECT_TRUE(runs[3].ended);
    EXPECT_EQ(runs[3].report, "returned");
}

// What a job adds to its child's memory is told apart from what the child
// held as it began (a copy of this process).
TEST(ForkedRuns, TellWhatTheJobAddedToTheChildsMemory)
{
    constexpr size_t kTouched = size_t(64) << 20;
    const std::vector<ForkedRun> runs = runForkedAll({[] {
                                                          std::vector<char> held(kTouched, '\1');
                                                          return std::to_string(held.size());
                                                      },
                                                      [] { return std::string("nothing"); }},
                                                     ForkLimits{60, 0, 0, 0});
    ASSERT_TRUE(runs[0].ended && runs[1].ended);
    EXPECT_EQ(runs[0].report, std::to_string(kTouched));
    EXPECT_GT(runs[0].startKb, 0);
    EXPECT_GE(runs[0].addedKb(), long(kTouched >> 10));
    EXPECT_LT(runs[1].addedKb(), long(kTouched >> 10) / 4);
}

}  // namespace
