// Jobs forked through runForkedAll end with the process that forked them,
// however it ends: a program holding jobs that never end is killed, and this
// process, which adopts what it leaves (PR_SET_CHILD_SUBREAPER), finds none
// of them left.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "child_process.h"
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

}  // namespace
