// The name of a file being made, removed when this goes away and also when
// SIGINT, SIGTERM or SIGHUP ends the process first: while any name is held,
// handlers for those signals remove every held name, then hand the signal on
// to the handler that was there before, or end the process as the signal
// would. A signal that was ignored stays ignored. Once no name is held, the
// earlier handlers are back.
#pragma once

#include <string>

class TemporaryName {
public:
    TemporaryName() = default;
    ~TemporaryName() { remove(); }
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;

    // Holds `path` from now on, instead of the name held before (that file stays).
    void hold(const std::string& path);
    // Unlinks the file and lets the name go.
    void remove();
    // Lets the name go and leaves the file: it has a name of its own now.
    void release();

    const std::string& path() const { return path_; }
    bool empty() const { return path_.empty(); }

private:
    std::string path_;
    int slot_ = -1;  // where the signal handlers find the name; -1: none free
};
