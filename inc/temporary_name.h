// The name of a file being made, removed when this goes away and also when
// SIGINT, SIGTERM or SIGHUP ends the process first: while any name is held,
// handlers for those signals remove every held name, then hand the signal on
// to the handler that was there before, or end the process as the signal
// would. A signal that was ignored stays ignored. Once no name is held, the
// earlier handlers are back.
#pragma once

#include <string>

#include <sys/types.h>

class TemporaryName {
public:
    TemporaryName() = default;
    ~TemporaryName() { remove(); }
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;

    // Makes the file `path` (open with O_CREAT | O_EXCL and `flags`) and holds
    // its name from then on, instead of the name held before (that file
    // stays). The signals are held off in between: a name is only ever
    // removed once this made the file. The descriptor, or -1 with errno set
    // (the earlier name still held).
    int create(const std::string& path, int flags, mode_t mode);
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
