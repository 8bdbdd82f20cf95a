// Calls into the C library that a test makes fail, or watches, on their way:
// for a test program linked with interposed_calls.cpp and
// -Wl,--wrap=open,--wrap=close,--wrap=fsync,--wrap=fchmod,--wrap=fchown.
// For one thread at a time.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

enum class Call { close, fsync, fchmod, fchown };
enum class OpenOn { file, folder };  // what a descriptor is open on

// While this lives, the first such call on such a descriptor fails with
// `error` (a close still closes).
class FailingCall {
public:
    FailingCall(Call call, OpenOn on, int error);
    ~FailingCall();
    FailingCall(const FailingCall&) = delete;
    FailingCall& operator=(const FailingCall&) = delete;
    bool happened() const;
};

// A file as a call saw it.
struct SeenFile {
    mode_t mode;  // permission bits
    uid_t owner;
    gid_t group;
    bool made = false;  // seen as the call that made it returned
};

// While this lives, the files in `folder` are seen as they are made and at
// every call above on them (before it takes effect).
class WatchedFiles {
public:
    explicit WatchedFiles(const std::string& folder);
    ~WatchedFiles();
    WatchedFiles(const WatchedFiles&) = delete;
    WatchedFiles& operator=(const WatchedFiles&) = delete;
    const std::vector<SeenFile>& seen() const { return seen_; }
    void see(int fd, bool made);  // for the interposed calls

private:
    std::string folder_;
    std::vector<SeenFile> seen_;
};
