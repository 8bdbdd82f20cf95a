// Runs a job in a forked child with a time limit, so a job that hangs or
// crashes fails the test instead of ending it, and the child's peak memory
// can be read.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

struct ForkedRun {
    bool ended = false;      // within the time, by returning from the job
    std::string report;      // what the job returned
    long peakKb = 0;         // the child's peak resident memory
};

inline ForkedRun runForked(const std::function<std::string()>& job, double seconds)
{
    int fds[2];
    ForkedRun run;
    if (pipe(fds) != 0) return run;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string report = job();
        size_t done = 0;
        while (done < report.size()) {
            const ssize_t n = write(fds[1], report.data() + done, report.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        _exit(0);
    }
    close(fds[1]);
    int status = 0;
    rusage usage{};
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    pid_t waited = 0;
    while ((waited = wait4(pid, &status, WNOHANG, &usage)) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (waited == 0) {
        kill(pid, SIGKILL);
        wait4(pid, &status, 0, &usage);
    } else {
        run.ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) run.report.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    run.peakKb = usage.ru_maxrss;
    return run;
}
