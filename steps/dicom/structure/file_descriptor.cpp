/*
 * Owns a read-only, close-on-exec, non-blocking descriptor, keeps errno when the open fails, and
 * reads spans at given offsets with pread, leaving the file position alone.
 */
#include "file_descriptor.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

FileDescriptor::FileDescriptor(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK))
{
    if (fd_ < 0) error_ = errno;
}

FileDescriptor::~FileDescriptor()
{
    if (fd_ >= 0) close(fd_);
}

size_t readUpTo(int fd, char* to, size_t bytes, off_t offset)
{
    size_t done = 0;
    while (done < bytes) {
        const ssize_t n = pread(fd, to + done, bytes - done, offset + off_t(done));
        // An interrupted read is retried; end of file (0) or any other error ends the loop with
        // what was read so far.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    return done;
}
