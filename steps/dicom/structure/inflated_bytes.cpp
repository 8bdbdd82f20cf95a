/*
 * Inflates a raw deflate stream pulled from a ByteWindow in 16 KiB chunks, handing out at most the
 * limit in all; skipping inflates into a scratch buffer, since deflated bytes cannot be jumped
 * over.
 */
#include "inflated_bytes.h"

#include <algorithm>

#include <zlib.h>

namespace {
constexpr size_t kInputBytes = 16 << 10;
constexpr size_t kDiscardBytes = 64 << 10;
}  // namespace

struct InflatedBytes::Stream {
    z_stream z{};
    bool open = false;
};

InflatedBytes::InflatedBytes(ByteWindow& deflated, uint64_t limit)
    : deflated_(deflated), stream_(std::make_unique<Stream>()), input_(kInputBytes), limit_(limit)
{
    // No zlib header, as a deflated data set is written.
    stream_->open = inflateInit2(&stream_->z, -MAX_WBITS) == Z_OK;
    // A failed inflateInit2 leaves the reader ended and damaged, so every read returns 0.
    ended_ = damaged_ = !stream_->open;
}

InflatedBytes::~InflatedBytes()
{
    if (stream_->open) inflateEnd(&stream_->z);
}

size_t InflatedBytes::read(char* to, size_t n)
{
    z_stream& z = stream_->z;
    // At or past the limit n becomes 0 and nothing is inflated.
    n = size_t(std::min<uint64_t>(n, limit_ > produced_ ? limit_ - produced_ : 0));
    z.next_out = reinterpret_cast<Bytef*>(to);
    // avail_out is a uInt, so one call fills at most 1 GiB.
    z.avail_out = static_cast<uInt>(std::min<size_t>(n, 1u << 30));
    while (!ended_ && z.avail_out > 0) {
        // A take of 0 bytes leaves avail_in at 0, which the check below treats as the end.
        if (z.avail_in == 0) {
            z.avail_in = static_cast<uInt>(deflated_.take(input_.data(), input_.size()));
            z.next_in = reinterpret_cast<Bytef*>(input_.data());
        }
        const uInt before = z.avail_out;
        const int status = inflate(&z, Z_NO_FLUSH);
        // The end of the stream, a fault, or no progress with the input gone.
        if (status != Z_OK || (z.avail_out == before && z.avail_in == 0)) {
            ended_ = true;
            damaged_ = status != Z_STREAM_END;
        }
    }
    const size_t got = static_cast<size_t>(reinterpret_cast<char*>(z.next_out) - to);
    produced_ += got;
    return got;
}

uint64_t InflatedBytes::skip(uint64_t n)
{
    // Skipped bytes count against the limit too, and skip stops early wherever read returns 0.
    discard_.resize(kDiscardBytes);
    uint64_t done = 0;
    while (done < n) {
        const size_t got = read(discard_.data(), size_t(std::min<uint64_t>(n - done, discard_.size())));
        if (got == 0) break;
        done += got;
    }
    return done;
}
