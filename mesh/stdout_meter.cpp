#include "stdout_meter.h"

#include <iostream>

// Counts what passes through to its target; without one it swallows it.
class StdoutCountingBuffer : public std::streambuf {
public:
    explicit StdoutCountingBuffer(std::streambuf* target) : target_(target) {}
    uint64_t bytes = 0;

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        ++bytes;
        return target_ ? target_->sputc(traits_type::to_char_type(c)) : c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        bytes += uint64_t(n);
        return target_ ? target_->sputn(s, n) : n;
    }
    int sync() override { return target_ ? target_->pubsync() : 0; }

private:
    std::streambuf* target_;
};

namespace {

// Puts a buffer under std::cout for its lifetime.
class CoutBufferSwap {
public:
    explicit CoutBufferSwap(std::streambuf* buffer) : previous_(std::cout.rdbuf(buffer)) {}
    ~CoutBufferSwap() { std::cout.rdbuf(previous_); }
    CoutBufferSwap(const CoutBufferSwap&) = delete;
    CoutBufferSwap& operator=(const CoutBufferSwap&) = delete;

private:
    std::streambuf* previous_;
};

}  // namespace

StdoutMeter::StdoutMeter() : counter_(new StdoutCountingBuffer(std::cout.rdbuf())), previous_(std::cout.rdbuf(counter_.get()))
{
}

StdoutMeter::~StdoutMeter() { std::cout.rdbuf(previous_); }

uint64_t StdoutMeter::bytes() const { return counter_->bytes; }

uint64_t dumpedBytes(const varRef& tree, const std::string& prefix)
{
    std::cout.flush();
    StdoutCountingBuffer discard(nullptr);
    const CoutBufferSwap swap(&discard);
    tree.dump(prefix);
    return discard.bytes;
}
