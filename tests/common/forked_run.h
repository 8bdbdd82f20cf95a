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
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fork_tied.h"
#include "sanitized_build.h"

struct ForkedRun {
    bool ended = false;       // within the time, by returning from the job
    bool overMemory = false;  // stopped for holding more than the bound
    bool stopped = false;     // killed for its time or its memory, else it ended by itself
    int signal = 0;           // the signal it ended by, by itself (0: it exited)
    std::string report;       // what the job returned
    long peakKb = 0;          // the child's peak resident memory
    long startKb = 0;         // the child's resident memory as its job began
    int status = -1;          // how a child that ended by itself ended (a wait status)

    long addedKb() const { return peakKb - startKb; }  // what the job added at its peak
};

struct ForkLimits {
    double seconds = 60;  // each child's time, from its start
    long residentKb = 0;  // a child found holding more is stopped (0: no bound)
    size_t atOnce = 0;    // children running at a time (0: all)
    // Each child's address space: a larger allocation fails (0: no bound).
    // Not under the sanitizers, which reserve terabytes of shadow memory.
    uint64_t addressBytes = 0;
};

// What a process holds in memory now (0 when it cannot be read).
inline long residentKb(pid_t pid)
{
    long pages = 0, resident = 0;
    const std::string path = "/proc/" + std::to_string(pid) + "/statm";
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// This process's address space from now on: a larger allocation fails. Not
// under the sanitizers, which reserve terabytes of shadow memory.
inline void limitAddressSpace(uint64_t bytes)
{
    if (kSanitizedBuild || kThreadSanitizedBuild) return;
    const rlimit limit{rlim_t(bytes), rlim_t(bytes)};
    setrlimit(RLIMIT_AS, &limit);
}

namespace forked_run_detail {
struct Child {
    pid_t pid = -1;
    int out = -1;
    bool done = false;
    int status = 0;
    rusage usage{};
    std::chrono::steady_clock::time_point until;
};

// Writes all the bytes, as far as the pipe takes them.
inline void writeAll(int fd, const char* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
}

// The job in a child that writes its resident memory as the job begins
// (8 bytes), then what the job returns, into a pipe.
inline Child start(const std::function<std::string()>& job, double seconds, uint64_t addressBytes)
{
    Child c;
    int fds[2];
    if (pipe(fds) != 0) return c;
    const pid_t pid = forkTied(SIGKILL);
    if (pid == 0) {
        close(fds[0]);
        if (addressBytes > 0) limitAddressSpace(addressBytes);
        const int64_t startKb = residentKb(getpid());
        writeAll(fds[1], reinterpret_cast<const char*>(&startKb), sizeof startKb);
        // An exception must not leave the job: the child would go on as the
        // test. It ends the child with status 2, named in the report.
        std::string report;
        int status = 0;
        try {
            report = job();
        } catch (const std::exception& e) {
            report = std::string("uncaught ") + e.what();
            status = 2;
        } catch (...) {
            report = "uncaught exception";
            status = 2;
        }
        writeAll(fds[1], report.data(), report.size());
        _exit(status);
    }
    close(fds[1]);
    c.pid = pid;
    c.out = fds[0];
    c.done = pid < 0;
    c.until = std::chrono::steady_clock::now() +
              std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    return c;
}

inline ForkedRun finish(Child& c, bool overMemory)
{
    ForkedRun run;
    if (c.pid < 0) return run;
    if (!c.done) {
        kill(c.pid, SIGKILL);
        wait4(c.pid, &c.status, 0, &c.usage);
        run.stopped = true;
    } else {
        run.ended = WIFEXITED(c.status) && WEXITSTATUS(c.status) == 0;
        run.status = c.status;
        if (WIFSIGNALED(c.status)) run.signal = WTERMSIG(c.status);
    }
    std::string bytes;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(c.out, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(n));
    close(c.out);
    int64_t startKb = 0;
    if (bytes.size() >= sizeof startKb) {
        std::memcpy(&startKb, bytes.data(), sizeof startKb);
        run.startKb = long(startKb);
        run.report = bytes.substr(sizeof startKb);
    }
    run.overMemory = overMemory;
    run.peakKb = c.usage.ru_maxrss;
    return run;
}
}  // namespace forked_run_detail

// Every job in a child of its own, as many at a time as the limits allow. The
// children are forked one after the other from the calling thread, so no other
// thread of this process can hold a lock that a child would wait for. A child
// is watched every 20 ms: one over its time or memory is killed.
inline std::vector<ForkedRun> runForkedAll(const std::vector<std::function<std::string()>>& jobs,
                                           const ForkLimits& limits)
{
    using namespace forked_run_detail;
    std::vector<ForkedRun> runs(jobs.size());
    std::vector<Child> children(jobs.size());
    std::vector<bool> finished(jobs.size(), false);
    const size_t atOnce = limits.atOnce == 0 ? jobs.size() : limits.atOnce;
    size_t next = 0, running = 0, left = jobs.size();
    while (left > 0) {
        for (; next < jobs.size() && running < atOnce; ++next, ++running) {
            children[next] = start(jobs[next], limits.seconds, limits.addressBytes);
        }
        bool progress = false;
        for (size_t k = 0; k < next; ++k) {
            Child& c = children[k];
            if (finished[k]) continue;
            if (!c.done && c.pid >= 0) c.done = wait4(c.pid, &c.status, WNOHANG, &c.usage) == c.pid;
            const bool overMemory = !c.done && limits.residentKb > 0 && residentKb(c.pid) > limits.residentKb;
            if (c.done || c.pid < 0 || overMemory || std::chrono::steady_clock::now() >= c.until) {
                runs[k] = finish(c, overMemory);
                finished[k] = true;
                --running;
                --left;
                progress = true;
            }
        }
        if (!progress) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return runs;
}

// All at once, within `seconds` each.
inline std::vector<ForkedRun> runForkedAll(const std::vector<std::function<std::string()>>& jobs, double seconds)
{
    return runForkedAll(jobs, ForkLimits{seconds, 0, 0});
}

inline ForkedRun runForked(const std::function<std::string()>& job, double seconds)
{
    return runForkedAll({job}, seconds).front();
}
