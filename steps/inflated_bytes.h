// The bytes of a raw deflate stream (a deflated data set), inflated as they
// are read: the reader decides how far.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "byte_window.h"

class InflatedBytes : public ByteSource {
public:
    explicit InflatedBytes(ByteWindow& deflated);
    ~InflatedBytes() override;
    InflatedBytes(const InflatedBytes&) = delete;
    InflatedBytes& operator=(const InflatedBytes&) = delete;

    // Fewer than asked at the end of the stream or at a fault in it.
    size_t read(char* to, size_t n) override;
    uint64_t skip(uint64_t n) override;

private:
    struct Stream;
    ByteWindow& deflated_;
    std::unique_ptr<Stream> stream_;
    std::vector<char> input_;
    std::vector<char> discard_;  // what is skipped is inflated into it
    bool ended_ = false;
};
