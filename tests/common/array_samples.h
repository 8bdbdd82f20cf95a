// The samples of a slice array (unsigned 16-bit, width x height) as a vector
// to compare.
#pragma once

#include <cstdint>
#include <vector>

#include "value_tree.h"

// Empty when the array holds no unsigned 16-bit samples.
inline std::vector<uint16_t> samplesOf(const cArray& a)
{
    const uint16_t* p = a.ptr<uint16_t>();
    if (!p || a.elemType != tUshort) return {};
    return std::vector<uint16_t>(p, p + size_t(a.width) * size_t(a.height));
}
