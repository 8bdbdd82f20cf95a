#include "whole_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <system_error>

namespace {

constexpr size_t kBufferSize = 64 << 10;
constexpr int kMaxLinks = 40;        // as the kernel follows at most
constexpr int kNameTries = 100;      // new names tried while one exists
constexpr size_t kNameKept = 200;    // of the target's name, in the new file's name

// The path a chain of symbolic links ends at: the path itself when it is no
// link (or does not exist). Empty, with errno set, when the chain is too long.
std::string linkEnd(std::string path)
{
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::vector<char> text(4096);
        const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
        if (n < 0) return {};
        if (size_t(n) == text.size()) {
            errno = ENAMETOOLONG;
            return {};
        }
        std::string link(text.data(), size_t(n));
        const size_t slash = path.rfind('/');
        if (link.front() != '/' && slash != std::string::npos) link = path.substr(0, slash + 1) + link;
        path = link;
    }
    errno = ELOOP;
    return {};
}

// Eight letters or digits that differ between calls and processes.
std::string uniqueSuffix()
{
    static std::atomic<uint64_t> calls{0};
    uint64_t x = (uint64_t(::getpid()) << 40) ^ uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                 (++calls * 0x9E3779B97F4A7C15ull);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string s;
    for (int i = 0; i < 8; ++i, x /= 36) s += kDigits[x % 36];
    return s;
}

bool isOwnGroup(gid_t gid)
{
    if (gid == ::getegid()) return true;
    const int n = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(size_t(std::max(n, 0)));
    const int got = n > 0 ? ::getgroups(n, groups.data()) : 0;
    return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

// A file that only a write in place keeps as it is: one with other names, or
// with an owner or a group that this process cannot give a new file.
bool keptOnlyInPlace(const struct stat& earlier)
{
    if (earlier.st_nlink > 1) return true;
    if (::geteuid() == 0) return false;
    return earlier.st_uid != ::geteuid() || !isOwnGroup(earlier.st_gid);
}

// Gives a new file the earlier one's owner and group, where they differ, and
// then its mode: 0, or why it could not.
int carryOver(int fd, const struct stat& earlier)
{
    struct stat made;
    if (::fstat(fd, &made) != 0) return errno;
    const uid_t uid = made.st_uid == earlier.st_uid ? uid_t(-1) : earlier.st_uid;
    const gid_t gid = made.st_gid == earlier.st_gid ? gid_t(-1) : earlier.st_gid;
    if ((uid != uid_t(-1) || gid != gid_t(-1)) && ::fchown(fd, uid, gid) != 0) return errno;
    if (::fchmod(fd, earlier.st_mode & 07777) != 0) return errno;
    return 0;
}

// The folder part of a path, with its last slash; empty for a bare name.
std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Makes a rename in the file's folder last: 0, or why it may not. A folder
// this process may not read cannot be synced by it, and a file system that
// cannot sync a folder says EINVAL: the rename stands as it is.
int syncFolder(const std::string& file)
{
    const std::string folder = folderOf(file);
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno == EACCES ? 0 : errno;
    int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

}  // namespace

WholeFileWriter::WholeFileWriter(const std::string& target) : target_(target), buffer_(kBufferSize)
{
    final_ = linkEnd(target_);
    struct stat earlier;
    const bool replacing = !final_.empty() && ::stat(final_.c_str(), &earlier) == 0;
    if (final_.empty() || (!replacing && errno != ENOENT)) {
        fail(errno);
    } else if (replacing && !S_ISREG(earlier.st_mode)) {
        // A device or a pipe: no file to put in its place, nothing to sync.
        final_.clear();
        openInPlace();
    } else {
        openBeside(replacing ? &earlier : nullptr);
    }
}

WholeFileWriter::~WholeFileWriter() { discard(); }

void WholeFileWriter::openInPlace()
{
    fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd_ < 0) fail(errno);
}

void WholeFileWriter::openBeside(const struct stat* earlier)
{
    // A file the caller may not write is not replaced either.
    if (earlier && ::faccessat(AT_FDCWD, final_.c_str(), W_OK, AT_EACCESS) != 0) return fail(errno);
    if (earlier && keptOnlyInPlace(*earlier)) return openInPlace();

    const std::string folder = folderOf(final_);
    const std::string name = final_.substr(folder.size()).substr(0, kNameKept);
    // Readable by no one the earlier file was not readable by, from the start.
    const mode_t mode = earlier ? earlier->st_mode & 0600 : 0666;
    for (int i = 0; i < kNameTries && fd_ < 0; ++i) {
        fd_ = temporary_.create(folder + "." + name + "." + uniqueSuffix(), O_WRONLY | O_CLOEXEC, mode);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        const int error = errno;
        // No file can be made in the folder: the earlier one is written in place.
        if (earlier && (error == EACCES || error == EPERM)) return openInPlace();
        return fail(error);
    }
    if (earlier) {
        if (const int error = carryOver(fd_, *earlier)) fail(error);
    }
}

void WholeFileWriter::write(const char* data, size_t n)
{
    if (failed_ || committed_ || n == 0) return;
    if (n <= buffer_.size() - used_) {
        std::memcpy(buffer_.data() + used_, data, n);
        used_ += n;
        return;
    }
    if (!flush()) return;
    if (n >= buffer_.size()) {
        putOut(data, n);
        return;
    }
    std::memcpy(buffer_.data(), data, n);
    used_ = n;
}

bool WholeFileWriter::commit()
{
    if (failed_ || committed_) return committed_;
    if (!flush()) return false;
    // A file is flushed to disk; a device or pipe written in place is not.
    if (!final_.empty() && ::fsync(fd_) != 0) {
        fail(errno);
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        fail(errno);
        return false;
    }
    if (!temporary_.empty()) {
        if (::rename(temporary_.path().c_str(), final_.c_str()) != 0) {
            fail(errno);
            return false;
        }
        temporary_.release();
        if (const int error = syncFolder(final_)) {
            fail(error);
            return false;
        }
    }
    committed_ = true;
    return true;
}

bool WholeFileWriter::flush()
{
    const bool ok = putOut(buffer_.data(), used_);
    used_ = 0;
    return ok;
}

bool WholeFileWriter::putOut(const char* data, size_t n)
{
    while (n > 0 && !failed_) {
        const ssize_t put = ::write(fd_, data, n);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            fail(put < 0 ? errno : EIO);
            break;
        }
        data += put;
        n -= size_t(put);
    }
    return !failed_;
}

void WholeFileWriter::fail(int error)
{
    if (failed_) return;
    failed_ = true;
    std::cerr << "Cannot write " + target_ + ": " + std::generic_category().message(error) + "\n" << std::flush;
    discard();
}

void WholeFileWriter::discard()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    temporary_.remove();
    used_ = 0;
}
