// Runs jobs in forked children with a time limit, so a job that hangs or
// crashes fails the test instead of ending it, and each child's peak memory
// can be read. A child ends when the thread that forked it ends, so with the
// test process however that ends.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fork_tied.h"

struct ForkedRun {
    bool ended = false;      // within the time, by returning from the job
    std::string report;      // what the job returned
    long peakKb = 0;         // the child's peak resident memory
};

// Every job in a child of its own, all at once. The children are forked one
// after the other from the calling thread, so no other thread of this process
// can hold a lock that a child would wait for.
inline std::vector<ForkedRun> runForkedAll(const std::vector<std::function<std::string()>>& jobs, double seconds)
{
    struct Child {
        pid_t pid = -1;
        int out = -1;
        bool done = false;
        int status = 0;
        rusage usage{};
    };
    std::vector<Child> children(jobs.size());
    for (size_t k = 0; k < jobs.size(); ++k) {
        int fds[2];
        if (pipe(fds) != 0) continue;
        const pid_t pid = forkTied(SIGKILL);
        if (pid == 0) {
            close(fds[0]);
            const std::string report = jobs[k]();
            size_t done = 0;
            while (done < report.size()) {
                const ssize_t n = write(fds[1], report.data() + done, report.size() - done);
                if (n <= 0) break;
                done += static_cast<size_t>(n);
            }
            _exit(0);
        }
        close(fds[1]);
        children[k].pid = pid;
        children[k].out = fds[0];
        children[k].done = pid < 0;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (bool waiting = true; waiting && std::chrono::steady_clock::now() < until;) {
        waiting = false;
        for (Child& c : children) {
            if (c.done || c.pid < 0) continue;
            c.done = wait4(c.pid, &c.status, WNOHANG, &c.usage) == c.pid;
            waiting = waiting || !c.done;
        }
        if (waiting) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::vector<ForkedRun> runs(jobs.size());
    for (size_t k = 0; k < children.size(); ++k) {
        Child& c = children[k];
        if (c.pid < 0) continue;
        if (!c.done) {
            kill(c.pid, SIGKILL);
            wait4(c.pid, &c.status, 0, &c.usage);
        } else {
            runs[k].ended = WIFEXITED(c.status) && WEXITSTATUS(c.status) == 0;
        }
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(c.out, buffer, sizeof buffer)) > 0) runs[k].report.append(buffer, static_cast<size_t>(n));
        close(c.out);
        runs[k].peakKb = c.usage.ru_maxrss;
    }
    return runs;
}

inline ForkedRun runForked(const std::function<std::string()>& job, double seconds)
{
    return runForkedAll({job}, seconds).front();
}
