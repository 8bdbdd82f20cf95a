/*
 * Stream buffers that measure standard output: one counts the bytes it forwards to another buffer,
 * one swaps a buffer under std::cout for its lifetime, and one keeps text up to a byte limit.
 */
#include "stdout_meter.h"

#include <iostream>

StdoutCountingBuffer::int_type StdoutCountingBuffer::overflow(int_type c)
{
    // EOF carries no character, so nothing is counted or forwarded.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    ++bytes;
    return target_->sputc(traits_type::to_char_type(c));
}

std::streamsize StdoutCountingBuffer::xsputn(const char* s, std::streamsize n)
{
    bytes += uint64_t(n);
    return target_->sputn(s, n);
}

int StdoutCountingBuffer::sync() { return target_->pubsync(); }

CoutBufferSwap::CoutBufferSwap(std::streambuf* buffer) : previous_(std::cout.rdbuf(buffer)) {}

CoutBufferSwap::~CoutBufferSwap() { std::cout.rdbuf(previous_); }

// The counter forwards to the buffer std::cout had before the swap.
StdoutMeter::StdoutMeter() : counter_(std::cout.rdbuf()), swap_(&counter_) {}

BoundedText::int_type BoundedText::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char one = traits_type::to_char_type(c);
    xsputn(&one, 1);
    return c;
}

std::streamsize BoundedText::xsputn(const char* s, std::streamsize n)
{
    bytes_ += uint64_t(n);
    // bytes_ grows first, so a write crossing the limit is dropped whole: with most 10, 8 kept
    // bytes and a 5-byte write give 13, and nothing is appended.
    if (!full()) text_.append(s, size_t(n));
    return n;
}
