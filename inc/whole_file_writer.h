// A file written whole or not at all.
//
// A target that is a regular file, or none yet, gets its bytes in a new file in
// its folder (for a symbolic link: in the folder of the file the link points
// to), which replaces it by a rename only once every write, the flush to disk
// and the close succeeded. A new file gets the mode a plain create gives (0666
// less the umask); a replaced one keeps its mode and, where the system allows,
// its owner. An existing target that is no regular file (a device such as
// /dev/null, a pipe) is written in place with the same checks, never replaced.
//
// The first failure prints one line "Cannot write TARGET: REASON" on standard
// error, removes the new file and drops every later write, so an earlier file
// stays as it was. A writer that goes away without commit() (an exception
// passing) removes the new file too, silently.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class WholeFileWriter {
public:
    explicit WholeFileWriter(const std::string& target);
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    // Buffered; a failure shows in failed() at once or at the latest in commit().
    void write(const char* data, size_t n);
    // Writes out the buffer, syncs, closes and puts the file in place: true when
    // the target now holds every byte written. Later calls return the same.
    bool commit();
    bool failed() const { return failed_; }

private:
    void openInPlace();
    void openBeside();
    bool flush();
    bool putOut(const char* data, size_t n);
    void fail(int error);
    void discard();

    std::string target_;     // the path as given, for the message
    std::string final_;      // the path renamed over (links followed)
    std::string temporary_;  // the new file; empty when written in place or gone
    int fd_ = -1;
    bool failed_ = false;
    bool committed_ = false;
    std::vector<char> buffer_;
    size_t used_ = 0;
};
