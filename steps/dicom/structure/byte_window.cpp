/*
 * Reads a file front to back for a header walk. FileBytes hands out bytes by positional reads from
 * its own position, bounded by the file size, and reports holes through SEEK_DATA. ByteWindow
 * keeps up to 64 KiB of those bytes between begin_ and end_, so look can peek ahead. skip and take
 * pass bytes from the window first and go to the source for the rest, with at_ counting every byte
 * passed.
 */
#include "byte_window.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "file_descriptor.h"

namespace {
constexpr size_t kWindowBytes = 64 << 10;
constexpr size_t kReadBytes = 4 << 10;  // the headers of an ordinary file
}  // namespace

size_t FileBytes::read(char* to, size_t n)
{
    if (at_ >= size_) return 0;
    const size_t count = readUpTo(fd_, to, size_t(std::min<uint64_t>(n, size_ - at_)), off_t(at_));
    at_ += count;
    return count;
}

uint64_t FileBytes::skip(uint64_t n)
{
    const uint64_t count = at_ >= size_ ? 0 : std::min(n, size_ - at_);
    at_ += count;
    return count;
}

uint64_t FileBytes::zerosAhead()
{
    if (at_ >= size_) return 0;
    const off_t data = lseek(fd_, off_t(at_), SEEK_DATA);
    if (data < 0) return errno == ENXIO ? size_ - at_ : 0;  // ENXIO: a hole to the end
    return std::min<uint64_t>(uint64_t(data), size_) - at_;
}

ByteWindow::ByteWindow(ByteSource& source) : source_(source), window_(new char[kWindowBytes]) {}

bool ByteWindow::fill(size_t n)
{
    if (end_ - begin_ >= n) return true;
    // Keep what is left and fill up behind it.
    std::memmove(window_.get(), window_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    while (end_ < n) {
        // Each read asks for at least 4 KiB and never more than the room left, so look(8) on an
        // empty window asks for 4096.
        const size_t want = std::min(kWindowBytes - end_, std::max(n - end_, kReadBytes));
        const size_t got = source_.read(window_.get() + end_, want);
        if (got == 0) return false;
        end_ += got;
    }
    return true;
}

const char* ByteWindow::look(size_t n)
{
    // More bytes than the window can hold can never be looked at.
    if (n > kWindowBytes || !fill(n)) return nullptr;
    return window_.get() + begin_;
}

bool ByteWindow::skip(uint64_t n)
{
    const uint64_t held = end_ - begin_;
    if (n <= held) {
        begin_ += size_t(n);
        at_ += n;
        return true;
    }
    // The held bytes are dropped and the source passes the rest: 100 held with n = 1000 asks it
    // for 900. at_ moves by what was really passed, even on a short skip.
    begin_ = end_ = 0;
    const uint64_t passed = source_.skip(n - held);
    at_ += held + passed;
    return passed == n - held;
}

size_t ByteWindow::take(char* to, size_t n)
{
    size_t done = std::min(n, end_ - begin_);
    std::memcpy(to, window_.get() + begin_, done);
    begin_ += done;
    // The rest comes straight from the source, not through the window.
    if (done < n) done += source_.read(to + done, n - done);
    at_ += done;
    return done;
}

uint64_t ByteWindow::skipZeroWords(uint64_t most)
{
    static const char kZeros[4096] = {};
    uint64_t passed = 0;
    while (passed + 8 <= most) {
        const char* p = look(8);
        if (!p || std::memcmp(p, kZeros, 8) != 0) break;
        // A run of zeros: passed in bulk, a window at a time.
        if (end_ - begin_ < kReadBytes) fill(kWindowBytes);
        // Only whole words count: with 1003 bytes held and room to pass them, the limit is 1000.
        const size_t limit = size_t(std::min<uint64_t>(end_ - begin_, most - passed)) / 8 * 8;
        p = window_.get() + begin_;
        size_t zeros = 0;
        while (zeros + sizeof kZeros <= limit && std::memcmp(p + zeros, kZeros, sizeof kZeros) == 0) zeros += sizeof kZeros;
        while (zeros < limit && std::memcmp(p + zeros, kZeros, 8) == 0) zeros += 8;
        begin_ += zeros;
        at_ += zeros;
        passed += zeros;
        if (zeros < limit) break;
        // What is held is passed: a hole after it is passed whole, in words
        // from the zeros still held.
        const uint64_t hole = end_ - begin_ < 8 ? source_.zerosAhead() : 0;
        const uint64_t words = std::min<uint64_t>(end_ - begin_ + hole, most - passed) / 8 * 8;
        if (words > end_ - begin_) {
            const uint64_t fromSource = words - (end_ - begin_);
            if (source_.skip(fromSource) != fromSource) break;
            begin_ = end_ = 0;
            at_ += words;
            passed += words;
        }
    }
    return passed;
}
