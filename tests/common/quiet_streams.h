// Silences standard output and standard error while a fuzz input runs,
// counting what each receives; past its limit a stream aborts the process,
// so that output out of proportion to the input is a finding.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <streambuf>

class CountingBuffer : public std::streambuf {
public:
    explicit CountingBuffer(uint64_t limit) : limit_(limit) {}
    uint64_t count() const { return count_; }

protected:
    int overflow(int c) override
    {
        add(1);
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char*, std::streamsize n) override
    {
        add(uint64_t(n));
        return n;
    }

private:
    void add(uint64_t n)
    {
        count_ += n;
        if (count_ > limit_) std::abort();
    }
    uint64_t limit_;
    uint64_t count_ = 0;
};

class QuietStreams {
public:
    explicit QuietStreams(uint64_t outLimit = UINT64_MAX, uint64_t errLimit = UINT64_MAX)
        : outCount_(outLimit), errCount_(errLimit), out_(std::cout.rdbuf(&outCount_)), err_(std::cerr.rdbuf(&errCount_))
    {
    }
    ~QuietStreams()
    {
        std::cout.rdbuf(out_);
        std::cerr.rdbuf(err_);
    }
    QuietStreams(const QuietStreams&) = delete;
    QuietStreams& operator=(const QuietStreams&) = delete;
    uint64_t outBytes() const { return outCount_.count(); }

private:
    CountingBuffer outCount_;
    CountingBuffer errCount_;
    std::streambuf* out_;
    std::streambuf* err_;
};
