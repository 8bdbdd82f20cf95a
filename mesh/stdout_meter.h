// Counting what the program prints on standard output.
#pragma once

#include <cstdint>
#include <streambuf>
#include <string>

// Counts what passes through to its target.
class StdoutCountingBuffer : public std::streambuf {
public:
    explicit StdoutCountingBuffer(std::streambuf* target) : target_(target) {}
    uint64_t bytes = 0;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    std::streambuf* target_;
};

// Puts a buffer under std::cout for its lifetime.
class CoutBufferSwap {
public:
    explicit CoutBufferSwap(std::streambuf* buffer);
    ~CoutBufferSwap();
    CoutBufferSwap(const CoutBufferSwap&) = delete;
    CoutBufferSwap& operator=(const CoutBufferSwap&) = delete;

private:
    std::streambuf* previous_;
};

// Counts the bytes written to std::cout while it lives, passing them on.
class StdoutMeter {
public:
    StdoutMeter();
    uint64_t bytes() const { return counter_.bytes; }

private:
    StdoutCountingBuffer counter_;
    CoutBufferSwap swap_;
};

// Text kept up to a number of bytes: what goes past them is counted and dropped.
class BoundedText : public std::streambuf {
public:
    explicit BoundedText(uint64_t most) : most_(most) {}
    bool full() const { return bytes_ > most_; }  // more was written than is kept
    const std::string& text() const { return text_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

private:
    uint64_t most_;
    uint64_t bytes_ = 0;
    std::string text_;
};
