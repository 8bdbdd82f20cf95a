// The bytes of a raw deflate stream (a deflated data set), inflated as they
// are read, at most `cap` of them: a small file that would inflate to more
// ends there.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "byte_window.h"

class InflatedBytes : public ByteSource {
public:
    InflatedBytes(ByteWindow& deflated, uint64_t cap);
    ~InflatedBytes() override;
    InflatedBytes(const InflatedBytes&) = delete;
    InflatedBytes& operator=(const InflatedBytes&) = delete;

    // Fewer than asked at the end of the stream, at a fault in it, or at the cap.
    size_t read(char* to, size_t n) override;
    uint64_t skip(uint64_t n) override;
    // The cap is reached: the stream may hold more.
    bool atCap() const { return left_ == 0; }

private:
    struct Stream;
    ByteWindow& deflated_;
    std::unique_ptr<Stream> stream_;
    std::vector<char> input_;
    std::vector<char> discard_;  // what is skipped is inflated into it
    uint64_t left_;  // bytes up to the cap
    bool ended_ = false;
};
