// The bytes of a raw deflate stream (a deflated data set), inflated as they
// are read, up to a limit the reader sets and may raise.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "byte_window.h"

class InflatedBytes : public ByteSource {
public:
    InflatedBytes(ByteWindow& deflated, uint64_t limit);
    ~InflatedBytes() override;
    InflatedBytes(const InflatedBytes&) = delete;
    InflatedBytes& operator=(const InflatedBytes&) = delete;

    // Fewer than asked at the end of the stream, at a fault in it, or at the limit.
    size_t read(char* to, size_t n) override;
    uint64_t skip(uint64_t n) override;

    void raiseLimit(uint64_t more) { limit_ += more; }
    bool atLimit() const { return produced_ >= limit_; }
    bool damaged() const { return damaged_; }

private:
    struct Stream;
    ByteWindow& deflated_;
    std::unique_ptr<Stream> stream_;
    std::vector<char> input_;
    std::vector<char> discard_;  // what is skipped is inflated into it
    uint64_t limit_;
    uint64_t produced_ = 0;
    bool ended_ = false;
    bool damaged_ = false;
};
