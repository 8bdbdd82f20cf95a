/*
 * Turns raw 16-bit stored samples into offset modality values in place, and gives the range those
 * values can take under a mapping.
 */
#include "slice_samples.h"

#include <algorithm>

namespace {
inline int32_t signedStored(uint16_t s, unsigned shift)
{
    // Shifting left puts the stored sign bit at bit 15 and drops the bits above it, and shifting
    // back carries the sign. With 12 bits, 0x0FFF becomes 0xFFF0, which is -16, then -1.
    return static_cast<int16_t>(static_cast<uint16_t>(s << shift)) >> shift;
}
}  // namespace

void mapStoredSamples(uint16_t* s, size_t n, const SampleMapping& m)
{
    const unsigned shift = 16u - static_cast<unsigned>(m.bitsStored);
    // Unsigned arithmetic wraps: the low 16 bits come out as modulo 65536.
    const uint32_t offset = static_cast<uint32_t>(m.intercept) + 32768u;
    const auto add = static_cast<uint16_t>(offset);
    const uint16_t mask = static_cast<uint16_t>(0xFFFFu >> shift);
    // With slope 1, only the 16-bit add matters modulo 65536. Intercept -1024 gives add 31744, so
    // an unsigned stored 1024 (modality 0) maps to 32768.
    if (m.slope == 1) {
        if (m.isSigned)
            for (size_t k = 0; k < n; ++k) s[k] = static_cast<uint16_t>(static_cast<uint32_t>(signedStored(s[k], shift)) + add);
        else
            for (size_t k = 0; k < n; ++k) s[k] = static_cast<uint16_t>((s[k] & mask) + add);
        return;
    }
    const auto slope = static_cast<uint32_t>(m.slope);
    if (m.isSigned)
        for (size_t k = 0; k < n; ++k)
            s[k] = static_cast<uint16_t>(static_cast<uint32_t>(signedStored(s[k], shift)) * slope + offset);
    else
        for (size_t k = 0; k < n; ++k) s[k] = static_cast<uint16_t>(static_cast<uint32_t>(s[k] & mask) * slope + offset);
}

void modalityRange(const SampleMapping& m, double& vmin, double& vmax)
{
    const double lowest = m.isSigned ? -double(1u << (m.bitsStored - 1)) : 0.0;
    const double highest = m.isSigned ? double(1u << (m.bitsStored - 1)) - 1.0 : double((1u << m.bitsStored) - 1u);
    // Both ends of the stored range pass through the mapping, and a negative slope swaps them,
    // hence the min and max below.
    const double a = lowest * m.slope + m.intercept;
    const double b = highest * m.slope + m.intercept;
    vmin = std::min(a, b);
    vmax = std::max(a, b);
}
