// A file written whole or not at all where it can be, and never keeping less
// than a write in place would.
//
// A target that is a regular file, or none yet, gets its bytes in a new file in
// its folder (for a symbolic link: in the folder of the file the link points
// to), which replaces it by a rename only once every write, the flush to disk
// and the close succeeded; the folder is synced after the rename. A new file
// gets the mode a plain create gives (0666 less the umask). A replaced one is
// made with the earlier file's owner bits alone (readable by its maker at
// most), then given the earlier file's owner and group (only those that
// differ) and its mode, before any byte is written: a step that fails ends
// the write, and the earlier file stays.
//
// The target is written in place instead, with the same checks, when a new
// file could not be what it is: an existing target that is no regular file (a
// device such as /dev/null, a pipe; never replaced), a file with more than one
// link, one whose owner or group this process cannot give a file (such as
// another user's file in a sticky folder, which could not be renamed over), or
// one in a folder where no file can be made (not writable). A failed write in
// place cannot keep the earlier file.
//
// The first failure prints one line "Cannot write TARGET: REASON" on standard
// error, removes the new file and drops every later write, so an earlier file
// stays as it was (only a failed sync of the folder comes after the rename).
// A writer that goes away without commit() (an exception passing) removes the
// new file too, silently, and so does SIGINT, SIGTERM or SIGHUP ending the
// process (temporary_name.h).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "temporary_name.h"

struct stat;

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
    void openBeside(const struct stat* earlier);  // null: no file there yet
    bool flush();
    bool putOut(const char* data, size_t n);
    void fail(int error);
    void discard();

    std::string target_;     // the path as given, for the message
    std::string final_;      // the path renamed over (links followed); empty for a device or pipe
    TemporaryName temporary_;  // the new file; none when written in place or gone
    int fd_ = -1;
    bool failed_ = false;
    bool committed_ = false;
    std::vector<char> buffer_;
    size_t used_ = 0;
};
