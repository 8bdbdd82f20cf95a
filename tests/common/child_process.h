// A program run as a child process of the test, with its output kept in files.
// It ends with the test's thread that started it, however that ends.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "wait_until.h"

// A program started with its standard output and error kept in files.
class ChildProcess {
public:
    // extraEnv: "NAME=value" entries added to the environment.
    ChildProcess(const std::vector<std::string>& argv, const std::string& workDir,
                 const std::vector<std::string>& extraEnv = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool running();
    // The exit status once the process ended within the time; nothing otherwise
    // (-1 when it was ended by a signal).
    std::optional<int> waitExit(double seconds);
    std::string out() const;
    // Standard output from byte `from` on.
    std::string out(size_t from) const;
    std::string err() const;
    pid_t pid() const { return pid_; }
    // Peak resident memory in kB, read when the process ended; throws when
    // there is none (it still runs, or another wait reaped it).
    long peakKb() const;

private:
    pid_t pid_ = -1;
    long peakKb_ = 0;
    std::optional<int> status_;
    std::string outPath_, errPath_;
};
