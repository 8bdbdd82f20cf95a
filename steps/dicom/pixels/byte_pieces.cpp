#include "byte_pieces.h"

#include <algorithm>
#include <cstring>

ForwardBytes::ForwardBytes(const ByteSpan* pieces, size_t count, More more)
    : pieces_(pieces, pieces + count), more_(std::move(more))
{
}

bool ForwardBytes::ready()
{
    // Empty pieces are stepped over.
    while (piece_ == pieces_.size() || at_ == pieces_[piece_].size) {
        if (piece_ + 1 < pieces_.size()) {
            before_ += pieces_[piece_++].size;
            at_ = 0;
            continue;
        }
        ByteSpan next;
        if (!more_ || !more_(next)) return false;
        pieces_.push_back(next);
    }
    return true;
}

bool ForwardBytes::byte(uint8_t& b)
{
    if (!ready()) return false;
    b = pieces_[piece_].data[at_++];
    return true;
}

bool ForwardBytes::word(size_t& w)
{
    uint8_t hi = 0, lo = 0;
    if (!byte(hi) || !byte(lo)) return false;
    w = size_t(hi) << 8 | lo;
    return true;
}

bool ForwardBytes::skip(size_t n)
{
    while (n > 0) {
        if (!ready()) return false;
        const size_t step = std::min(n, pieces_[piece_].size - at_);
        at_ += step;
        n -= step;
    }
    return true;
}

bool ForwardBytes::pastNextFF()
{
    while (ready()) {
        const ByteSpan& p = pieces_[piece_];
        const void* ff = std::memchr(p.data + at_, 0xFF, p.size - at_);
        if (ff) {
            at_ = size_t(static_cast<const uint8_t*>(ff) - p.data) + 1;
            return true;
        }
        at_ = p.size;
    }
    return false;
}
