// Byte stream over a byte vector, for value-tree tests and the fuzzer.
// Reads past the end copy what is left, leave the rest of the buffer as it
// was and make good() false; remaining() tells the bytes left unless the
// stream is made to hide its size (as a socket would).
#pragma once

#include "bio.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class MemoryBIO : public BIO {
public:
    MemoryBIO() = default;
    explicit MemoryBIO(std::vector<uint8_t> bytes, bool sizeKnown = true)
        : bytes_(std::move(bytes)), sizeKnown_(sizeKnown)
    {
    }
    MemoryBIO(const uint8_t* data, size_t n) : bytes_(data, data + n) {}

    void write(const char* data, int n) override
    {
        if (n > 0) bytes_.insert(bytes_.end(), data, data + n);
    }
    void read(char* data, int n) override
    {
        if (n <= 0) return;
        largestRequest_ = std::max(largestRequest_, static_cast<size_t>(n));
        const size_t take = std::min(static_cast<size_t>(n), bytes_.size() - pos_);
        if (take > 0) std::memcpy(data, bytes_.data() + pos_, take);
        pos_ += take;
        if (take < static_cast<size_t>(n)) short_ = true;
    }
    bool good() const override { return !short_; }
    int64_t remaining() const override { return sizeKnown_ ? static_cast<int64_t>(bytes_.size() - pos_) : -1; }

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    size_t position() const { return pos_; }
    // The largest single read asked for so far.
    size_t largestRequest() const { return largestRequest_; }

private:
    std::vector<uint8_t> bytes_;
    size_t pos_ = 0;
    bool short_ = false;
    size_t largestRequest_ = 0;
    bool sizeKnown_ = true;
};

// "10 00 0b" -> {0x10, 0x00, 0x0b}; blanks and commas are ignored.
inline std::vector<uint8_t> bytesFromHex(const std::string& hex)
{
    std::vector<uint8_t> out;
    int high = -1;
    for (const char c : hex) {
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    return out;
}
