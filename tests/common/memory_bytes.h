// The bytes of a buffer as a source for a byte window.
#pragma once

#include <algorithm>
#include <cstring>

#include "byte_window.h"

class MemoryBytes : public ByteSource {
public:
    MemoryBytes(const char* data, size_t size) : data_(data), size_(size) {}
    size_t read(char* to, size_t n) override
    {
        // The count is cut to the bytes left. At the end, read returns 0 and copies nothing.
        const size_t count = std::min(n, size_ - at_);
        std::memcpy(to, data_ + at_, count);
        at_ += count;
        return count;
    }
    uint64_t skip(uint64_t n) override
    {
        // Clipped the same way as read. The number actually skipped is returned, which is less
        // than n near the end.
        const size_t count = size_t(std::min<uint64_t>(n, size_ - at_));
        at_ += count;
        return count;
    }

private:
    const char* data_;
    size_t size_;
    size_t at_ = 0;
};
