// A line of text built in a fixed buffer with the number formats of a
// standard output stream, for widget captions made every frame without
// allocating. A text longer than the buffer is cut.
#pragma once

#include <cstddef>

class CaptionText {
public:
    CaptionText() { clear(); }

    CaptionText& clear();
    CaptionText& text(const char* s);
    // As `stream << std::setw(width) << v`; width 0 adds no padding.
    CaptionText& integer(long long v, int width = 0);
    // As `stream << std::setprecision(digits) << std::setw(width) << v` in the
    // stream's default floating format.
    CaptionText& general(double v, int digits = 6, int width = 0);
    // Appends printf's text of the arguments.
    CaptionText& format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

    const char* c_str() const { return buf_; }
    size_t size() const { return len_; }

    static constexpr size_t kCapacity = 160;

private:
    char buf_[kCapacity];
    size_t len_;
};
