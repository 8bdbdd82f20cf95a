// SIGINT, SIGTERM or SIGHUP in the middle of a write, in a child that has
// written part of a large file: the child ends as the signal would have ended
// it, the earlier file keeps its bytes, and the new file is gone from the
// folder. A signal that was ignored stays ignored, and the handlers from
// before the write are back after it.
#include "whole_file_writer.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "failed_write.h"
#include "file_bytes.h"
#include "forked_run.h"
#include "temp_dir.h"
#include "writer_sample.h"

namespace {

using Names = std::vector<std::string>;

enum class Before { Default, Handler, Ignored };

struct Row {
    const char* name;
    int signal;
    Before before;  // the child's disposition for the signal
    bool sent;
};

const Row kRows[] = {
    {"SIGINT", SIGINT, Before::Default, true},
    {"SIGTERM", SIGTERM, Before::Default, true},
    {"SIGHUP", SIGHUP, Before::Default, true},
    {"SIGTERM, the program's handler", SIGTERM, Before::Handler, true},
    {"SIGHUP, ignored", SIGHUP, Before::Ignored, true},
    {"SIGINT, the program's handler, none sent", SIGINT, Before::Handler, false},
};

constexpr int kHandlerStatus = 3;
void endWithStatus(int) { ::_exit(kHandlerStatus); }

// In the child: the row's disposition, part of a write, the signal, and what
// is left of the write.
std::string interruptedWrite(const std::string& folder, const Row& row)
{
    struct sigaction set{};
    set.sa_handler = row.before == Before::Handler ? endWithStatus : row.before == Before::Ignored ? SIG_IGN : SIG_DFL;
    if (::sigaction(row.signal, &set, nullptr) != 0) return "no set-up";
    WholeFileWriter file(folder + "/f");
    writeSample(file);
    if (namesIn(folder).size() != 2 || readFile(folder + "/f") != "earlier") return "not written beside";
    if (row.sent) ::raise(row.signal);
    if (!file.commit()) return "not committed";
    struct sigaction after{};
    ::sigaction(row.signal, nullptr, &after);
    return after.sa_handler == set.sa_handler ? "" : "the disposition from before the write is gone";
}

TEST(WholeFileWriter, ASignalDuringAWriteRemovesTheNewFile)
{
    TempDir dir;
    std::vector<std::string> folders;
    std::vector<std::function<std::string()>> jobs;
    for (const Row& row : kRows) {
        const std::string folder = dir / ("row" + std::to_string(folders.size()));
        ::mkdir(folder.c_str(), 0755);
        writeFile(folder + "/f", "earlier");
        folders.push_back(folder);
        jobs.push_back([folder, &row] { return interruptedWrite(folder, row); });
    }
    const std::vector<ForkedRun> runs = runForkedAll(jobs, 60);
    for (size_t i = 0; i < folders.size(); ++i) {
        const Row& row = kRows[i];
        SCOPED_TRACE(row.name);
        const int status = runs[i].status;
        if (row.sent && row.before == Before::Default) {
            ASSERT_TRUE(WIFSIGNALED(status)) << runs[i].report;
            EXPECT_EQ(WTERMSIG(status), row.signal);
        } else if (row.sent && row.before == Before::Handler) {
            ASSERT_TRUE(WIFEXITED(status)) << runs[i].report;
            EXPECT_EQ(WEXITSTATUS(status), kHandlerStatus) << "the program's handler ran";
        } else {
            ASSERT_TRUE(runs[i].ended);
            EXPECT_EQ(runs[i].report, "");
        }
        EXPECT_TRUE(readFile(folders[i] + "/f") == (runs[i].ended ? sampleBytes() : "earlier"));
        EXPECT_EQ(namesIn(folders[i]), Names{"f"});
    }
}

}  // namespace
