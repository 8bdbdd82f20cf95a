// Unsigned little-endian numbers of 1 to 4 bytes, read from a byte stream.
#pragma once

#include <cstdint>

inline uint32_t littleEndian(const void* at, int bytes)
{
    const auto* p = static_cast<const uint8_t*>(at);
    uint32_t v = 0;
    for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | p[k];
    return v;
}
