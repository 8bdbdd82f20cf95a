// Numbers as text: floats in the C library's %g form, integers in decimal.
#pragma once

#include <charconv>
#include <cstdint>

// Writes v as %g at precision 6 would and returns the end of the text (at most 16 chars).
inline char* appendGeneral(char* out, double v)
{
    return std::to_chars(out, out + 32, v, std::chars_format::general, 6).ptr;
}

inline char* appendDecimal(char* out, int64_t v)
{
    return std::to_chars(out, out + 24, v).ptr;
}
