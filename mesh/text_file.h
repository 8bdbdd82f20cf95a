// A buffered text file for the writers: opened with truncation, flushed and
// closed when it goes out of scope (also while an exception passes).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "number_text.h"

class TextFileOut {
public:
    explicit TextFileOut(const std::string& path);
    ~TextFileOut();
    TextFileOut(const TextFileOut&) = delete;
    TextFileOut& operator=(const TextFileOut&) = delete;

    // False when the file could not be opened; writes are then dropped.
    bool isOpen() const { return file_ != nullptr; }

    void text(const char* s) { bytes(s, std::strlen(s)); }
    void bytes(const char* s, size_t n)
    {
        char* p = room(n);
        std::memcpy(p, s, n);
        used_ += n;
    }
    void put(char c) { *room(1) = c; ++used_; }
    void number(double v) { used_ = appendGeneral(room(32), v) - buffer_.data(); }
    void integer(int64_t v) { used_ = appendDecimal(room(24), v) - buffer_.data(); }

private:
    // Space for n more bytes at the end of the buffer.
    char* room(size_t n)
    {
        if (used_ + n > buffer_.size()) flush(n);
        return buffer_.data() + used_;
    }
    void flush(size_t need);

    std::FILE* file_;
    std::vector<char> buffer_;
    size_t used_ = 0;
};
