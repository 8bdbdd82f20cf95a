/*
 * The linker's --wrap sends open, close, fsync, fchmod and fchown here, and the wrappers reach the
 * real calls through __real_. Two file-scope globals hold all state. failing is set by FailingCall
 * and arms one failure, which disarms itself when it fires. watching is set by WatchedFiles and
 * records regular files inside its folder. Every wrapper but open reports the descriptor before
 * the real call, and open reports only after a successful create.
 */
#include "interposed_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>

extern "C" {
int __real_open(const char* path, int flags, ...);
int __real_close(int fd);
int __real_fsync(int fd);
int __real_fchmod(int fd, mode_t mode);
int __real_fchown(int fd, uid_t owner, gid_t group);
}

namespace {

struct Failing {
    bool armed = false;
    bool happened = false;
    Call call = Call::close;
    OpenOn on = OpenOn::file;
    int error = 0;
} failing;

WatchedFiles* watching = nullptr;

bool isOn(int fd, OpenOn on)
{
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    return on == OpenOn::folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

// Whether this call is the one to fail; errno is set when it is.
bool failsNow(Call call, int fd)
{
    if (!failing.armed || failing.call != call || !isOn(fd, failing.on)) return false;
    // Disarmed here, so only the first matching call fails and later ones reach the real function.
    failing.armed = false;
    failing.happened = true;
    errno = failing.error;
    return true;
}

void see(int fd, bool made = false)
{
    if (watching) watching->see(fd, made);
}

}  // namespace

extern "C" {

int __wrap_open(const char* path, int flags, ...)
{
    mode_t mode = 0;
    // The mode argument is passed only with O_CREAT or O_TMPFILE. O_TMPFILE shares O_DIRECTORY's
    // bit, so the whole mask is matched.
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = mode_t(va_arg(args, int));
        va_end(args);
    }
    const int fd = __real_open(path, flags, mode);
    if (fd >= 0 && (flags & O_CREAT)) see(fd, true);
    return fd;
}

int __wrap_close(int fd)
{
    // see runs while the descriptor is still open, since /proc/self/fd and fstat need it.
    see(fd);
    if (!failsNow(Call::close, fd)) return __real_close(fd);
    // The real close runs even on a failure, so the descriptor is released. errno is saved because
    // that close may overwrite it.
    const int error = errno;
    __real_close(fd);
    errno = error;
    return -1;
}

int __wrap_fsync(int fd)
{
    see(fd);
    return failsNow(Call::fsync, fd) ? -1 : __real_fsync(fd);
}

int __wrap_fchmod(int fd, mode_t mode)
{
    see(fd);
    return failsNow(Call::fchmod, fd) ? -1 : __real_fchmod(fd, mode);
}

int __wrap_fchown(int fd, uid_t owner, gid_t group)
{
    see(fd);
    return failsNow(Call::fchown, fd) ? -1 : __real_fchown(fd, owner, group);
}

}  // extern "C"

// Overwrites any earlier arming, and the destructor resets to unarmed. happened reads the shared
// global.
FailingCall::FailingCall(Call call, OpenOn on, int error) { failing = {true, false, call, on, error}; }
FailingCall::~FailingCall() { failing = {}; }
bool FailingCall::happened() const { return failing.happened; }

WatchedFiles::WatchedFiles(const std::string& folder) : folder_(folder + "/") { watching = this; }
WatchedFiles::~WatchedFiles() { watching = nullptr; }

void WatchedFiles::see(int fd, bool made)
{
    // errno is restored, so watching never changes what the wrapped call reports.
    const int savedErrno = errno;
    char path[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), path, sizeof path);
    struct stat st;
    // readlink does not end the text with a NUL, so n gives its length. The trailing "/" on
    // folder_ keeps "/tmp/ab/x" from matching the folder "/tmp/a".
    if (n > 0 && std::string(path, size_t(n)).rfind(folder_, 0) == 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        seen_.push_back({mode_t(st.st_mode & 07777), st.st_uid, st.st_gid, made});
    errno = savedErrno;
}
