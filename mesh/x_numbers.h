// Number conversions of the DirectX reader, safe for any input text.
#pragma once

#include <charconv>
#include <cfloat>
#include <cstdlib>
#include <limits>
#include <string>

// The value atof would give for a number token (digits, '-', '.', 'e', 'x').
inline double numberValue(const std::string& text)
{
    const char* first = text.data();
    const char* last = first + text.size();
    const char* digits = first + (first != last && *first == '-');
    const bool hex = last - digits > 1 && digits[0] == '0' && digits[1] == 'x';
    if (!hex) {
        double v = 0;
        const auto r = std::from_chars(first, last, v, std::chars_format::general);
        if (r.ec == std::errc()) return v;
        if (r.ec == std::errc::invalid_argument) return 0;
    }
    return std::strtod(text.c_str(), nullptr);
}

// Truncation toward zero; false for values outside the int range (and NaN).
inline bool truncToInt(double v, int& out)
{
    if (!(v > -2147483649.0 && v < 2147483648.0)) return false;
    out = static_cast<int>(v);
    return true;
}

// Rounds to float; magnitudes beyond the float range become infinities.
inline float toFloat(double v)
{
    if (v > FLT_MAX) return std::numeric_limits<float>::infinity();
    if (v < -FLT_MAX) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}
