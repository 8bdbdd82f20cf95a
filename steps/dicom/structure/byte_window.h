// Bytes read front to back through a window, so that a walk over a file's
// element headers reads what it looks at and passes values by their length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Bytes handed out in order.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to n of the next bytes; fewer at the end.
    virtual size_t read(char* to, size_t n) = 0;
    // Passes over up to n bytes; returns how many were there.
    virtual uint64_t skip(uint64_t n) = 0;
    // How many of the next bytes are known to be zeros without reading them
    // (a hole in a file); 0 when none are.
    virtual uint64_t zerosAhead() { return 0; }
};

// The bytes of an open file of `size` bytes, from `offset` on.
class FileBytes : public ByteSource {
public:
    FileBytes(int fd, uint64_t size, uint64_t offset = 0) : fd_(fd), size_(size), at_(offset) {}
    size_t read(char* to, size_t n) override;
    uint64_t skip(uint64_t n) override;
    uint64_t zerosAhead() override;

private:
    int fd_;
    uint64_t size_;
    uint64_t at_;
};

class ByteWindow {
public:
    explicit ByteWindow(ByteSource& source);

    uint64_t offset() const { return at_; }  // bytes passed so far
    // The next n bytes (n at most 64 KiB) without passing them; null when
    // fewer are left.
    const char* look(size_t n);
    // Passes n bytes; false when fewer were left.
    bool skip(uint64_t n);
    // Hands out up to n of the next bytes, passing them; fewer at the end.
    size_t take(char* to, size_t n);
    // Passes whole runs of 8 zero bytes, at most `most` bytes of them, holes
    // in a file without reading them; returns how many bytes it passed.
    uint64_t skipZeroWords(uint64_t most);

private:
    bool fill(size_t n);  // at least n bytes held, or as many as are left

    ByteSource& source_;
    std::unique_ptr<char[]> window_;
    size_t begin_ = 0;  // the bytes at `at_` in the window
    size_t end_ = 0;
    uint64_t at_ = 0;
};
