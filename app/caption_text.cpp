/*
 * Appends printf-formatted pieces after len_ in the fixed buffer, with every call chainable; clear
 * resets it to an empty string.
 */
#include "caption_text.h"

#include <cstdarg>
#include <cstdio>

CaptionText& CaptionText::clear()
{
    buf_[0] = 0;
    len_ = 0;
    return *this;
}

CaptionText& CaptionText::format(const char* fmt, ...)
{
    const size_t room = kCapacity - len_;
    va_list args;
    va_start(args, fmt);
    const int n = std::vsnprintf(buf_ + len_, room, fmt, args);
    va_end(args);
    // vsnprintf returns the untruncated length, so on a cut len_ stops at room - 1, the
    // terminator's slot. For example, room 10 and n 25 add 9.
    if (n > 0) len_ += static_cast<size_t>(n) < room ? static_cast<size_t>(n) : room - 1;
    return *this;
}

CaptionText& CaptionText::text(const char* s) { return format("%s", s ? s : ""); }

CaptionText& CaptionText::integer(long long v, int width) { return format("%*lld", width, v); }

CaptionText& CaptionText::general(double v, int digits, int width) { return format("%*.*g", width, digits, v); }
