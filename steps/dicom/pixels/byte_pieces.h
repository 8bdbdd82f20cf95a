// Bytes held in several pieces (the fragments of a frame), read forward as one
// run of bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct ByteSpan {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

class ForwardBytes {
public:
    // Hands over the next piece when those given run out; false when none is left.
    using More = std::function<bool(ByteSpan&)>;

    ForwardBytes(const ByteSpan* pieces, size_t count, More more = {});

    // Each is false when the bytes end first.
    bool byte(uint8_t& b);
    bool word(size_t& w);  // big endian, as JPEG writes them
    bool skip(size_t n);
    bool pastNextFF();  // past the next 0xFF

    size_t offset() const { return before_ + at_; }  // bytes read so far
    size_t piece() const { return piece_; }          // the piece of the last byte read

private:
    bool ready();  // a byte is there to read

    std::vector<ByteSpan> pieces_;
    More more_;
    size_t piece_ = 0;
    size_t at_ = 0;      // in the piece
    size_t before_ = 0;  // bytes of the pieces before it
};
